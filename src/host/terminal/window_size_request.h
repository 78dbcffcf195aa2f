// Asking the terminal window to grow to the size the emulated screen needs, and at the end to
// go back to the size it had. Terminals that allow window operations (GNOME's, Xfce's, xterm
// where permitted) grant the standard request; others (tmux, screen, the console) ignore it,
// and the size notice stays.
//
// No input or output here: the terminal display says what it sees and sends the bytes.
#pragma once

#include <string>

namespace rhythmate::host {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The window-size request: CSI 8 ; rows ; columns t.
std::string windowSizeRequest(TerminalSize size);

class WindowSizeRequest {
 public:
  // How long the screen waits for the terminal's answer before the size notice shows.
  static constexpr double kAnswerSeconds = 0.3;

  // mayAsk: the output is a terminal that told its size (a terminal whose size is not known
  // is never asked).
  explicit WindowSizeRequest(bool mayAsk) : mayAsk_(mayAsk) {}

  // Every screen drawn: the terminal has `has` and the screen needs `need` (seconds on the
  // monotonic clock at `now`). Returns the bytes of a request to send, or "" when there is
  // nothing to ask. Only a screen that grows beyond the terminal asks: the first screen, or
  // one of a larger mode. A terminal the user makes smaller than a screen it held is left
  // as the user made it, and one that did not grant a request is not asked again for the
  // same. The window is asked to grow only in the directions the screen does not fit.
  std::string screenShown(TerminalSize has, TerminalSize need, double now);
  // A request waits for its answer: the size notice is held back until then.
  bool awaiting(double now) const { return awaitingUntil_ > 0 && now < awaitingUntil_; }
  // When the wait for the answer ends (monotonic seconds); negative when no request waits.
  double awaitingUntil() const { return awaitingUntil_ > 0 ? awaitingUntil_ : -1; }
  // The request that gives the window back the size it had before the first request, once
  // the terminal has granted one; "" otherwise.
  std::string restoreRequest() const;

 private:
  bool mayAsk_;
  TerminalSize found_;        // the size before the first request
  TerminalSize before_;       // the size when the last request went out
  TerminalSize asked_;        // the size it asked for
  TerminalSize largestNeed_;  // the largest need held or asked for so far
  double awaitingUntil_ = 0;  // 0: no request waits
  bool granted_ = false;

  void noteAnswer(TerminalSize has, double now);
};

}  // namespace rhythmate::host
