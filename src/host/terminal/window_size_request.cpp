#include "host/terminal/window_size_request.h"

#include <algorithm>

namespace rhythmate::host {

std::string windowSizeRequest(TerminalSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

std::string WindowSizeRequest::screenShown(TerminalSize has, TerminalSize need, double now) {
  noteAnswer(has, now);
  const bool grows = need.rows > largestNeed_.rows || need.columns > largestNeed_.columns;
  largestNeed_ = {std::max(largestNeed_.rows, need.rows),
                  std::max(largestNeed_.columns, need.columns)};
  if (has.rows >= need.rows && has.columns >= need.columns) return {};
  if (!grows || !mayAsk_ || has.rows <= 0 || has.columns <= 0) return {};
  // A direction in which the screen fits keeps what the user gave it.
  const TerminalSize wanted{std::max(has.rows, need.rows), std::max(has.columns, need.columns)};
  if (found_.rows == 0) found_ = has;
  before_ = has;
  asked_ = wanted;
  awaitingUntil_ = now + kAnswerSeconds;
  return windowSizeRequest(wanted);
}

void WindowSizeRequest::noteAnswer(TerminalSize has, double now) {
  if (asked_.rows == 0 || granted_) return;
  // The size asked for, or any change while the answer is awaited (a terminal may grant
  // less than asked where the display is too small for more).
  if (has == asked_ || (awaiting(now) && has != before_)) granted_ = true;
}

std::string WindowSizeRequest::restoreRequest() const {
  return granted_ ? windowSizeRequest(found_) : std::string();
}

}  // namespace rhythmate::host
