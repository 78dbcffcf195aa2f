#define NCURSES_NOMACROS
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/signals.h"
#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "platform/user_interrupt.h"

namespace rhythmate::host {
namespace {

constexpr KeyStroke extended(std::uint8_t scan) {
  return KeyStroke{0, scan};
}

std::optional<KeyStroke> decodeCharacter(std::uint32_t character) {
  switch (character) {
    case 0:                  // Ctrl+Space / Ctrl+@: looks like an extended key, never sent
    case kSuspendCharacter:  // Ctrl+Z stops the job: never a key
      return std::nullopt;
    case 8:
    case 127:
      return KeyStroke{8, scan::Backspace};
    case 9:
      return KeyStroke{9, scan::Tab};
    case 13:
      return KeyStroke{13, scan::Enter};
    case 27:
      return KeyStroke{27, scan::Escape};
    case 28:
      return KeyStroke{28, scan::usLayoutScan('\\')};  // Ctrl+Backslash
    case 29:
      return KeyStroke{29, scan::usLayoutScan(']')};  // Ctrl+]
    case 30:
      return KeyStroke{30, scan::usLayoutScan('6')};  // Ctrl+^ (Ctrl+6)
    case 31:
      return KeyStroke{31, scan::Minus};  // Ctrl+_ (Ctrl+-)
    default:
      break;
  }
  if (character < 27) {
    // Ctrl+letter: the control code with the letter's scan code.
    return KeyStroke{static_cast<std::uint8_t>(character),
                     scan::usLayoutScan(static_cast<char>('a' + character - 1))};
  }
  if (character < 127) {
    return KeyStroke{static_cast<std::uint8_t>(character),
                     scan::usLayoutScan(static_cast<char>(character))};
  }
  // Beyond ASCII: the PC character of that letter or sign, typed through the Alt keypad
  // (no scan code). Control-range glyphs would read as control keys, so they are dropped.
  const auto code = cp437Of(static_cast<char32_t>(character));
  if (code && *code >= 128) return KeyStroke{*code, 0};
  return std::nullopt;
}

std::optional<KeyStroke> decodeKeyCode(int code) {
  if (code >= kKeypad0 && code <= kKeypad0 + 9) {
    // With Num Lock on the PC gives the digit with the keypad key's scan code.
    const int digit = code - kKeypad0;
    return KeyStroke{static_cast<std::uint8_t>('0' + digit), scan::kKeypadDigits[digit]};
  }
  switch (code) {
    case kKeypadPoint:
      return KeyStroke{'.', scan::KeypadPoint};
    case kKeypadPlus:
      return KeyStroke{'+', scan::KeypadPlus};
    case kKeypadMinus:
      return KeyStroke{'-', scan::KeypadMinus};
    case kKeypadTimes:
      return KeyStroke{'*', scan::KeypadTimes};
    case kKeypadDivide:
      return KeyStroke{'/', scan::KeypadDivide};
    case kKeypadEnter:
      return KeyStroke{13, scan::Enter};
    case KEY_HOME:
    case KEY_A1:
      return extended(scan::Home);
    case KEY_UP:
      return extended(scan::Up);
    case KEY_PPAGE:
    case KEY_A3:
      return extended(scan::PgUp);
    case KEY_LEFT:
      return extended(scan::Left);
    case KEY_B2:
    case KEY_BEG:
      return extended(scan::Keypad5);
    case KEY_RIGHT:
      return extended(scan::Right);
    case KEY_END:
    case KEY_C1:
      return extended(scan::End);
    case KEY_DOWN:
      return extended(scan::Down);
    case KEY_NPAGE:
    case KEY_C3:
      return extended(scan::PgDn);
    case KEY_IC:
      return extended(scan::Insert);
    case KEY_DC:
      return extended(scan::Delete);
    case KEY_BTAB:
      return extended(scan::Tab);  // Shift+Tab
    case KEY_ENTER:
      return KeyStroke{13, scan::Enter};
    case KEY_BACKSPACE:
      return KeyStroke{8, scan::Backspace};
    case KEY_F(11):
      return extended(scan::F11);
    case KEY_F(12):
      return extended(scan::F12);
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) {
    return extended(scan::functionKey(1 + code - KEY_F(1)));
  }
  return std::nullopt;
}

constexpr KeyBinding kBindings[] = {
    // Application keypad: the terminal descriptions mostly leave these unnamed, or name
    // them as cursor keys; here they are the keypad keys.
    {"\033Op", kKeypad0, true},
    {"\033Oq", kKeypad0 + 1, true},
    {"\033Or", kKeypad0 + 2, true},
    {"\033Os", kKeypad0 + 3, true},
    {"\033Ot", kKeypad0 + 4, true},
    {"\033Ou", kKeypad0 + 5, true},
    {"\033Ov", kKeypad0 + 6, true},
    {"\033Ow", kKeypad0 + 7, true},
    {"\033Ox", kKeypad0 + 8, true},
    {"\033Oy", kKeypad0 + 9, true},
    {"\033On", kKeypadPoint, true},
    {"\033Ok", kKeypadPlus, true},
    {"\033Om", kKeypadMinus, true},
    {"\033Oj", kKeypadTimes, true},
    {"\033Oo", kKeypadDivide, true},
    {"\033OM", kKeypadEnter, true},
    // Cursor and function keys as the common terminals send them in either cursor mode,
    // for terminals whose description names only one form.
    {"\033[A", KEY_UP, false},
    {"\033[B", KEY_DOWN, false},
    {"\033[C", KEY_RIGHT, false},
    {"\033[D", KEY_LEFT, false},
    {"\033OA", KEY_UP, false},
    {"\033OB", KEY_DOWN, false},
    {"\033OC", KEY_RIGHT, false},
    {"\033OD", KEY_LEFT, false},
    {"\033[H", KEY_HOME, false},
    {"\033OH", KEY_HOME, false},
    {"\033[1~", KEY_HOME, false},
    {"\033[7~", KEY_HOME, false},
    {"\033[F", KEY_END, false},
    {"\033OF", KEY_END, false},
    {"\033[4~", KEY_END, false},
    {"\033[8~", KEY_END, false},
    {"\033[2~", KEY_IC, false},
    {"\033[3~", KEY_DC, false},
    {"\033[5~", KEY_PPAGE, false},
    {"\033[6~", KEY_NPAGE, false},
    {"\033[E", KEY_B2, false},
    {"\033OE", KEY_B2, false},
    {"\033OP", KEY_F(1), false},
    {"\033OQ", KEY_F(2), false},
    {"\033OR", KEY_F(3), false},
    {"\033OS", KEY_F(4), false},
    {"\033[11~", KEY_F(1), false},
    {"\033[12~", KEY_F(2), false},
    {"\033[13~", KEY_F(3), false},
    {"\033[14~", KEY_F(4), false},
    {"\033[[A", KEY_F(1), false},
    {"\033[[B", KEY_F(2), false},
    {"\033[[C", KEY_F(3), false},
    {"\033[[D", KEY_F(4), false},
    {"\033[[E", KEY_F(5), false},
    {"\033[15~", KEY_F(5), false},
    {"\033[17~", KEY_F(6), false},
    {"\033[18~", KEY_F(7), false},
    {"\033[19~", KEY_F(8), false},
    {"\033[20~", KEY_F(9), false},
    {"\033[21~", KEY_F(10), false},
    {"\033[23~", KEY_F(11), false},
    {"\033[24~", KEY_F(12), false},
};

}  // namespace

std::span<const KeyBinding> terminalKeyBindings() {
  return kBindings;
}

std::optional<KeyStroke> decodeTerminalKey(TerminalInput input) {
  if (input.isKeyCode) return decodeKeyCode(static_cast<int>(input.value));
  return decodeCharacter(input.value);
}

TerminalKeys::TerminalKeys(TerminalDisplay& display) : display_(display) {
  for (const KeyBinding& binding : kBindings) {
    if (binding.replace || key_defined(binding.sequence) == 0) {
      define_key(binding.sequence, binding.code);
    }
  }
  // Every escape sequence curses knows, for the rare one that arrives in pieces.
  std::vector<int> codes;
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) codes.push_back(code);
  for (int code = kKeypad0; code <= kKeypadEnter; ++code) codes.push_back(code);
  for (int code : codes) {
    for (int n = 0; n < 8; ++n) {
      char* bytes = keybound(code, n);
      if (bytes == nullptr) break;
      if (bytes[0] == '\033' && bytes[1] != '\0') sequences_.push_back({bytes, code});
      std::free(bytes);
    }
  }
}

void TerminalKeys::endEscape(std::optional<TerminalInput> next) {
  // The ESC was alone: what came behind it is given as keys of its own, in order.
  escapeWaiting_ = false;
  for (std::size_t i = 1; i < behind_.size(); ++i) {
    replay_.push_back(TerminalInput{false, static_cast<unsigned char>(behind_[i])});
  }
  behind_.clear();
  if (next) replay_.push_back(*next);
}

void TerminalKeys::takeResume() {
  if (const unsigned resumes = resumeCount(); resumes != resumesSeen_) {
    resumesSeen_ = resumes;
    display_.resume();
  }
}

void TerminalKeys::suspend() {
  suspendLikeTheTerminal();
  takeResume();
}

bool TerminalKeys::poll(KeyStroke& key) {
  takeResume();
  const double now = TerminalDisplay::now();
  display_.tick();
  if (escapeWaiting_ && now >= escapeAt_ + kEscapeSeconds) {
    // Nothing that makes a key with it came in time: a lone ESC.
    endEscape(std::nullopt);
    key = KeyStroke{27, 1};
    return true;
  }
  while (!replay_.empty()) {
    const TerminalInput input = replay_.front();
    replay_.pop_front();
    if (isSuspend(input)) {
      suspend();
      continue;
    }
    if (const auto decoded = decodeTerminalKey(input)) {
      key = *decoded;
      return true;
    }
  }
  // Curses is asked only when the terminal has something: each question costs a system call.
  if (!inputMayWait_) return false;
  // Input the PC keyboard cannot produce is skipped; a flood is taken in bounded steps.
  for (int attempt = 0; attempt < 64; ++attempt) {
    wint_t value = 0;
    const int kind = get_wch(&value);
    if (kind == ERR) {
      inputMayWait_ = false;
      return false;
    }
    if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
      display_.redraw();
      continue;
    }
    const TerminalInput input{kind == KEY_CODE_YES, value};
    const bool isEscape = !input.isKeyCode && value == 27;
    if (escapeWaiting_) {
      if (isEscape || input.isKeyCode || value >= 0x80) {
        // A key of its own follows: the waiting ESC was alone, and a second ESC waits in
        // its place.
        endEscape(isEscape ? std::nullopt : std::optional<TerminalInput>(input));
        if (isEscape) {
          escapeWaiting_ = true;
          escapeAt_ = now;
          behind_ = "\033";
        }
        key = KeyStroke{27, 1};
        return true;
      }
      // A character after the ESC: perhaps the rest of a sequence that came late, after
      // curses stopped looking. It is matched here against the sequences curses knows.
      behind_.push_back(static_cast<char>(value));
      const EscapeSequence* whole = nullptr;
      bool prefix = false;
      for (const EscapeSequence& sequence : sequences_) {
        if (sequence.bytes == behind_) {
          whole = &sequence;
          break;
        }
        prefix = prefix || sequence.bytes.starts_with(behind_);
      }
      if (whole != nullptr) {
        escapeWaiting_ = false;
        behind_.clear();
        const auto decoded =
            decodeTerminalKey(TerminalInput{true, static_cast<std::uint32_t>(whole->code)});
        if (decoded) {
          key = *decoded;
          return true;
        }
        continue;  // a key the PC keyboard does not have
      }
      if (prefix) continue;  // more may follow within the ESC's time
      endEscape(std::nullopt);
      key = KeyStroke{27, 1};
      return true;
    }
    if (isEscape) {
      // Curses did not wait for more: this ESC waits out its own time, between passes.
      escapeWaiting_ = true;
      escapeAt_ = now;
      behind_ = "\033";
      continue;
    }
    if (isSuspend(input)) {
      suspend();
      continue;
    }
    const auto decoded = decodeTerminalKey(input);
    // The size notice hides the program: Ctrl+C there is the way out.
    if (decoded && decoded->character == kInterruptKey && display_.showsSizeNotice()) {
      throw UserInterrupt{};
    }
    if (decoded) {
      key = *decoded;
      return true;
    }
  }
  return false;
}

double TerminalKeys::secondsUntilDue() const {
  const double now = TerminalDisplay::now();
  double due = display_.dueAt();
  if (escapeWaiting_ && (due < 0 || escapeAt_ + kEscapeSeconds < due)) {
    due = escapeAt_ + kEscapeSeconds;
  }
  return due < 0 ? -1 : std::max(0.0, due - now);
}

}  // namespace rhythmate::host
