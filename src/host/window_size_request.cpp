#include "host/window_size_request.h"

#include <algorithm>

namespace rhythmate::host {

std::string windowSizeRequest(TerminalSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

std::string WindowSizeRequest::tooSmall(TerminalSize has, TerminalSize need, double now) {
  if (!mayAsk_ || has.rows <= 0 || has.columns <= 0) return {};
  // Asked for this much before: granted and made smaller since by the user, or refused.
  if (need.rows <= largestNeed_.rows && need.columns <= largestNeed_.columns) return {};
  // A direction in which the screen fits keeps what the user gave it.
  const TerminalSize wanted{std::max(has.rows, need.rows), std::max(has.columns, need.columns)};
  if (wanted == has) return {};
  if (found_.rows == 0) found_ = has;
  before_ = has;
  asked_ = wanted;
  largestNeed_ = {std::max(largestNeed_.rows, need.rows),
                  std::max(largestNeed_.columns, need.columns)};
  awaitingUntil_ = now + kAnswerSeconds;
  return windowSizeRequest(wanted);
}

void WindowSizeRequest::seen(TerminalSize has, double now) {
  if (asked_.rows == 0 || granted_) return;
  // The size asked for, or any change while the answer is awaited (a terminal may grant
  // less than asked where the display is too small for more).
  if (has == asked_ || (awaiting(now) && has != before_)) granted_ = true;
}

std::string WindowSizeRequest::restoreRequest() const {
  return granted_ ? windowSizeRequest(found_) : std::string();
}

}  // namespace rhythmate::host
