#define NCURSES_NOMACROS
#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rhythmate::host {
namespace {

std::optional<KeyStroke> character(char32_t c) {
  return decodeTerminalKey(TerminalInput{false, static_cast<std::uint32_t>(c)});
}
std::optional<KeyStroke> keyCode(int code) {
  return decodeTerminalKey(TerminalInput{true, static_cast<std::uint32_t>(code)});
}

struct Expected {
  const char* what;
  std::optional<KeyStroke> got;
  int character;
  int scan;
};

void check(const Expected& e) {
  ASSERT_TRUE(e.got.has_value()) << e.what;
  EXPECT_EQ(e.got->character, e.character) << e.what;
  EXPECT_EQ(e.got->scan, e.scan) << e.what;
}

TEST(TerminalKeys, PrintableCharactersCarryTheirUsScanCodes) {
  const Expected cases[] = {
      {"1", character('1'), '1', 2},      {"9", character('9'), '9', 10},
      {"0", character('0'), '0', 11},     {"!", character('!'), '!', 2},
      {"-", character('-'), '-', 12},     {"+", character('+'), '+', 13},
      {"q", character('q'), 'q', 16},     {"Q", character('Q'), 'Q', 16},
      {"p", character('p'), 'p', 25},     {"a", character('a'), 'a', 30},
      {"l", character('l'), 'l', 38},     {":", character(':'), ':', 39},
      {"z", character('z'), 'z', 44},     {"m", character('m'), 'm', 50},
      {"/", character('/'), '/', 53},     {"?", character('?'), '?', 53},
      {"`", character('`'), '`', 41},     {"|", character('|'), '|', 43},
      {"space", character(' '), ' ', 57},
  };
  for (const Expected& e : cases) check(e);
}

TEST(TerminalKeys, EveryPrintableAsciiCharacterHasAScanCode) {
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const auto key = character(c);
    ASSERT_TRUE(key) << static_cast<int>(c);
    EXPECT_EQ(key->character, c);
    EXPECT_NE(key->scan, 0) << static_cast<char>(c);
  }
}

TEST(TerminalKeys, ControlKeysAreTheirControlCodes) {
  const Expected cases[] = {
      {"Ctrl+C", character(3), 3, 46},
      {"Ctrl+P", character(16), 16, 25},
      {"Ctrl+U", character(21), 21, 22},
      {"Ctrl+A", character(1), 1, 30},
      {"Ctrl+Y", character(25), 25, 21},
      {"Enter", character(13), 13, 28},
      {"Tab", character(9), 9, 15},
      {"ESC", character(27), 27, 1},
      {"Backspace (DEL)", character(127), 8, 14},
      {"Backspace (^H)", character(8), 8, 14},
  };
  for (const Expected& e : cases) check(e);
  EXPECT_FALSE(character(0)) << "NUL would look like an extended key";
  EXPECT_FALSE(character(26)) << "Ctrl+Z stops the job, it is never a key";
}

TEST(TerminalKeys, FunctionAndCursorKeysAreExtended) {
  const Expected cases[] = {
      {"F1", keyCode(KEY_F(1)), 0, 59},
      {"F2", keyCode(KEY_F(2)), 0, 60},
      {"F8", keyCode(KEY_F(8)), 0, 66},
      {"F10", keyCode(KEY_F(10)), 0, 68},
      {"Home", keyCode(KEY_HOME), 0, 71},
      {"Up", keyCode(KEY_UP), 0, 72},
      {"PgUp", keyCode(KEY_PPAGE), 0, 73},
      {"Left", keyCode(KEY_LEFT), 0, 75},
      {"keypad 5", keyCode(KEY_B2), 0, 76},
      {"Right", keyCode(KEY_RIGHT), 0, 77},
      {"End", keyCode(KEY_END), 0, 79},
      {"Down", keyCode(KEY_DOWN), 0, 80},
      {"PgDn", keyCode(KEY_NPAGE), 0, 81},
      {"Insert", keyCode(KEY_IC), 0, 82},
      {"Delete", keyCode(KEY_DC), 0, 83},
      {"keypad 7", keyCode(KEY_A1), 0, 71},
      {"keypad 9", keyCode(KEY_A3), 0, 73},
      {"keypad 1", keyCode(KEY_C1), 0, 79},
      {"keypad 3", keyCode(KEY_C3), 0, 81},
      {"Enter key", keyCode(KEY_ENTER), 13, 28},
      {"Backspace key", keyCode(KEY_BACKSPACE), 8, 14},
  };
  for (const Expected& e : cases) check(e);
}

TEST(TerminalKeys, KeypadKeysGiveAsciiWithKeypadScanCodes) {
  const int digitScans[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  for (int digit = 0; digit < 10; ++digit) {
    check({"keypad digit", keyCode(kKeypad0 + digit), '0' + digit, digitScans[digit]});
  }
  const Expected cases[] = {
      {"keypad .", keyCode(kKeypadPoint), '.', 83},
      {"keypad +", keyCode(kKeypadPlus), '+', 78},
      {"keypad -", keyCode(kKeypadMinus), '-', 74},
      {"keypad *", keyCode(kKeypadTimes), '*', 55},
      {"keypad /", keyCode(kKeypadDivide), '/', 53},
      {"keypad Enter", keyCode(kKeypadEnter), 13, 28},
  };
  for (const Expected& e : cases) check(e);
  // The main-row keys stay apart from them.
  EXPECT_EQ(character('8')->scan, 9);
  EXPECT_EQ(character('-')->scan, 12);
}

TEST(TerminalKeys, NonAsciiLettersBecomeTheirPcCharacters) {
  const Expected cases[] = {
      {"e acute", character(U'é'), 130, 0},
      {"u umlaut", character(U'ü'), 129, 0},
      {"one half", character(U'½'), 171, 0},
      {"pound", character(U'£'), 156, 0},
  };
  for (const Expected& e : cases) check(e);
  // Neither a character outside the PC set nor a glyph of the control range (the note
  // would read as Enter) becomes a key.
  EXPECT_FALSE(character(U'€'));
  EXPECT_FALSE(character(U'♪'));
  EXPECT_FALSE(character(U'⌂'));
}

TEST(TerminalKeys, KeysThePcCannotProduceAreDropped) {
  for (int code : {KEY_F(13), KEY_F(24), KEY_MOUSE, KEY_SLEFT, KEY_SRIGHT, KEY_MAX + 20}) {
    EXPECT_FALSE(keyCode(code)) << code;
  }
}

TEST(TerminalKeys, KeypadSequencesAreBoundAndDecoded) {
  std::set<std::string> sequences;
  bool keypadEight = false;
  for (const KeyBinding& binding : terminalKeyBindings()) {
    EXPECT_TRUE(sequences.insert(binding.sequence).second)
        << "bound twice: " << binding.sequence + 1;
    EXPECT_TRUE(keyCode(binding.code))
        << "bound to a code that decodes to nothing: " << binding.sequence + 1;
    if (std::string(binding.sequence) == "\033Ox") {
      keypadEight = binding.replace && binding.code == kKeypad0 + 8;
    }
  }
  EXPECT_TRUE(keypadEight);
  for (const char* sequence :
       {"\033Op", "\033Oy", "\033On", "\033Oo", "\033Oj", "\033Om", "\033Ok", "\033OM"}) {
    EXPECT_TRUE(sequences.count(sequence)) << sequence + 1;
  }
}

}  // namespace
}  // namespace rhythmate::host
