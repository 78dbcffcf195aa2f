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
// - Ctrl+Z arrives as a byte in raw mode: it stops the job, as the terminal's own suspend
//   character would, on every page and at every question, and is never a key.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/terminal_display.h"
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

// Ctrl+Z: the job is stopped.
inline constexpr std::uint32_t kSuspendCharacter = 0x1A;
inline bool isSuspend(TerminalInput input) {
  return !input.isKeyCode && input.value == kSuspendCharacter;
}

// The PC keystroke for a terminal input; nothing for input the PC keyboard cannot produce.
std::optional<KeyStroke> decodeTerminalKey(TerminalInput input);

// Escape sequences are told from a lone ESC without ever blocking: curses is asked never to
// wait for the rest of a sequence (ESCDELAY 0). An ESC that arrives alone waits here for
// kEscapeSeconds; the idle wait sleeps until then. Characters that follow within that time
// are matched against the sequences curses knows, so a sequence that came in two pieces
// still decodes as its key. When the time is up, or what follows can be no sequence, the ESC
// is a key of its own and the characters behind it follow as keys.
class TerminalKeys : public KeySource {
 public:
  // Binds the keypad and the common cursor and function key sequences. The display is told
  // about resizes and given its regular tick.
  explicit TerminalKeys(TerminalDisplay& display);

  bool poll(KeyStroke& key) override;
  // While an ESC waits: the seconds until it counts as a lone ESC (or until a host notice
  // is to be taken down, which is checked at each poll).
  double secondsUntilDue() const override;
  // Called by the waiter when the terminal may have input: only then is curses asked.
  void inputMayWait() { inputMayWait_ = true; }

  static constexpr double kEscapeSeconds = 0.025;

 private:
  struct EscapeSequence {
    std::string bytes;  // ESC first
    int code;           // the key code curses gives for it
  };
  void endEscape(std::optional<TerminalInput> next);
  // After a stop: the terminal is set up again and the whole screen drawn.
  void takeResume();
  void suspend();

  TerminalDisplay& display_;
  unsigned resumesSeen_ = 0;  // resumes after a stop already redrawn for
  std::vector<EscapeSequence> sequences_;
  bool inputMayWait_ = true;          // the terminal may hold input
  bool escapeWaiting_ = false;        // an ESC came alone and waits out its time
  double escapeAt_ = 0;               // when it came, on the monotonic clock
  std::string behind_;                // that ESC and the characters that came after it
  std::deque<TerminalInput> replay_;  // keys to give before asking curses again
};

}  // namespace rhythmate::host
