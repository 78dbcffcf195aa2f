// Keys from the real terminal, decoded to what the PC keyboard would have delivered:
// (character, scan code) pairs.
//
// What a terminal can tell apart (ncurses 6.4 under tmux 3.3):
// - Keypad keys differ from main-row keys only while the terminal is in application keypad
//   mode, which keypad(TRUE) turns on. Then keypad 0..9 . / * - + Enter arrive as
//   ESC O p..y, n, o, j, m, k, M; these are bound below and decoded as the PC gives them with
//   Num Lock on: the ASCII character with the keypad's scan code (keypad 8 = '8', scan 72).
//   Whether Num Lock is on is never seen, so keypad keys always decode as with Num Lock on.
//   Without that mode (or on a terminal that ignores it) keypad 8 is just "8", scan 9.
// - The cursor block (arrows, Home, End, PgUp, PgDn, Insert, Delete) arrives as its own
//   sequences and decodes as extended keys (character 0), like the PC's grey keys.
// - Tab and Ctrl+I, Enter and Ctrl+M, ESC and Ctrl+[ send the same bytes: they decode as
//   Tab, Enter and ESC. Backspace sends DEL (or Ctrl+H): both decode as Backspace (8, 14).
// - Alt+letter arrives as ESC then the letter: it decodes as those two keys.
// - Shift, Ctrl or Alt with a cursor or function key, and F13 and above, are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/terminal_display.h"
#include "platform/ports.h"

namespace rhythmate::host {

// What curses handed over: a key code (KEY_... or one of the keypad codes below), or a
// character (a Unicode code point).
struct TerminalInput {
  bool isKeyCode = false;
  std::uint32_t value = 0;
};

// Key codes for the application-keypad sequences, well clear of the codes curses uses.
enum KeypadCode : int {
  kKeypad0 = 0x6000,  // kKeypad0 + n for keypad digit n
  kKeypadPoint = 0x6010,
  kKeypadPlus,
  kKeypadMinus,
  kKeypadTimes,
  kKeypadDivide,
  kKeypadEnter,
};

// One escape sequence and the key code curses should give for it. `replace` overrides a
// binding the terminal description already has.
struct KeyBinding {
  const char* sequence;
  int code;
  bool replace;
};
std::span<const KeyBinding> terminalKeyBindings();

// The PC keystroke for a terminal input; nothing for input the PC keyboard cannot produce.
std::optional<KeyStroke> decodeTerminalKey(TerminalInput input);

class TerminalKeys : public KeySource {
 public:
  // Binds the keypad and the common cursor and function key sequences. The display is told
  // about resizes and given its regular tick.
  explicit TerminalKeys(TerminalDisplay& display);

  bool poll(KeyStroke& key) override;

 private:
  static constexpr double kQuietAfterEmpty = 0.0005;  // seconds
  TerminalDisplay& display_;
  double quietUntil_ = 0;
  unsigned resumesSeen_ = 0;
};

}  // namespace rhythmate::host
