/*
 * Feeds typed characters and key codes to decodeTerminalKey and compares the PC keystroke that
 * comes back, a character with a scan code. Character 0 marks an extended key such as an arrow,
 * and an empty result means that the input is no key. Escape sequences are checked in two steps:
 * terminalKeyBindings ties each to a code, and that code must decode to the expected keystroke.
 * The macro stands ahead of the includes to keep curses.h from defining function-like macros such
 * as move and erase, which would clash with C++ names.
 */
#define NCURSES_NOMACROS
#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace rhythmate::host {
namespace {

// The flag in TerminalInput tells the two kinds of number apart: false for a typed character, true
// for a key code.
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
  // The fatal check comes first because an empty optional must not be dereferenced. It leaves only
  // this helper, so the caller goes on with its next row.
  ASSERT_TRUE(e.got.has_value()) << e.what;
  EXPECT_EQ(e.got->character, e.character) << e.what;
  EXPECT_EQ(e.got->scan, e.scan) << e.what;
}

TEST(TerminalKeys, PrintableCharactersCarryTheirUsScanCodes) {
  // A key has one scan code whether shifted or not: 1 and ! both give 2, q and Q both 16. The
  // character is what tells them apart.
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
  // Runs from the space to ~. 0x7F is left out because DEL counts as Backspace and gives character
  // 8.
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const auto key = character(c);
    ASSERT_TRUE(key) << static_cast<int>(c);
    EXPECT_EQ(key->character, c);
    EXPECT_NE(key->scan, 0) << static_cast<char>(c);
  }
}

TEST(TerminalKeys, ControlKeysAreTheirControlCodes) {
  // Ctrl with a letter gives the letter's place in the alphabet and keeps its scan code: Ctrl+C is
  // 3 with 46. Codes 8, 9, 13 and 27 belong to keys of their own, so 13 is Enter with 28 and not
  // Ctrl+M with 50.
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
  // The cursor keys and the keypad's corner keys share scan codes: KEY_HOME and KEY_A1 both give
  // 71. Enter and Backspace have curses codes too, but give the characters 13 and 8, as their
  // typed forms do.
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
  // Indexed by digit. The scan codes follow the keys' places, not their values: 7 to 9 have 71 to
  // 73, 4 to 6 have 75 to 77, 1 to 3 have 79 to 81, and 0 has 82. The loop relies on the codes
  // from kKeypad0 on running in digit order.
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
  // These give their CP437 codes, such as 130 for é, with scan code 0, as the US layout has no key
  // for them.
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
  // In CP437 this glyph has code 127, the byte that means Backspace when a terminal sends it.
  EXPECT_FALSE(character(U'⌂'));
}

TEST(TerminalKeys, KeysThePcCannotProduceAreDropped) {
  // The last value lies beyond the codes curses defines, so unknown numbers must be dropped as
  // well.
  for (int code : {KEY_F(13), KEY_F(24), KEY_MOUSE, KEY_SLEFT, KEY_SRIGHT, KEY_MAX + 20}) {
    EXPECT_FALSE(keyCode(code)) << code;
  }
}

TEST(TerminalKeys, KeypadSequencesAreBoundAndDecoded) {
  std::set<std::string> sequences;
  bool keypadEight = false;
  for (const KeyBinding& binding : terminalKeyBindings()) {
    // insert reports false for a sequence already present. The + 1 in the messages skips the ESC
    // byte, so that printing a failure does not send the terminal an escape sequence.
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

// Every escape sequence the key table binds, with the PC keystroke it must give and whether
// it overrides the terminal description's own binding. The table and these rows must be
// the same set: a sequence dropped, added or bound to another key fails here.
struct BoundSequence {
  const char* sequence;
  int character;
  int scan;
  bool replace;
};
// Several sequences may lead to one key: Home has four forms, all 0 with 71. ESC O w has the same
// scan code but the character 7, which separates the keypad with Num Lock on from the cursor
// block. Only the application keypad rows replace an existing binding. F11 and F12 have 133 and
// 134 and do not continue the run that ends at 68.
constexpr BoundSequence kEverySequence[] = {
    // The application keypad, as the PC gives it with Num Lock on.
    {"\033Op", '0', 82, true},
    {"\033Oq", '1', 79, true},
    {"\033Or", '2', 80, true},
    {"\033Os", '3', 81, true},
    {"\033Ot", '4', 75, true},
    {"\033Ou", '5', 76, true},
    {"\033Ov", '6', 77, true},
    {"\033Ow", '7', 71, true},
    {"\033Ox", '8', 72, true},
    {"\033Oy", '9', 73, true},
    {"\033On", '.', 83, true},
    {"\033Ok", '+', 78, true},
    {"\033Om", '-', 74, true},
    {"\033Oj", '*', 55, true},
    {"\033Oo", '/', 53, true},
    {"\033OM", 13, 28, true},
    // The cursor block in both cursor modes, as extended keys.
    {"\033[A", 0, 72, false},
    {"\033[B", 0, 80, false},
    {"\033[C", 0, 77, false},
    {"\033[D", 0, 75, false},
    {"\033OA", 0, 72, false},
    {"\033OB", 0, 80, false},
    {"\033OC", 0, 77, false},
    {"\033OD", 0, 75, false},
    {"\033[H", 0, 71, false},
    {"\033OH", 0, 71, false},
    {"\033[1~", 0, 71, false},
    {"\033[7~", 0, 71, false},
    {"\033[F", 0, 79, false},
    {"\033OF", 0, 79, false},
    {"\033[4~", 0, 79, false},
    {"\033[8~", 0, 79, false},
    {"\033[2~", 0, 82, false},
    {"\033[3~", 0, 83, false},
    {"\033[5~", 0, 73, false},
    {"\033[6~", 0, 81, false},
    // Keypad 5 with Num Lock off.
    {"\033[E", 0, 76, false},
    {"\033OE", 0, 76, false},
    // F1 to F12 in the forms of xterm, the VT100, rxvt and the Linux console.
    {"\033OP", 0, 59, false},
    {"\033OQ", 0, 60, false},
    {"\033OR", 0, 61, false},
    {"\033OS", 0, 62, false},
    {"\033[11~", 0, 59, false},
    {"\033[12~", 0, 60, false},
    {"\033[13~", 0, 61, false},
    {"\033[14~", 0, 62, false},
    {"\033[[A", 0, 59, false},
    {"\033[[B", 0, 60, false},
    {"\033[[C", 0, 61, false},
    {"\033[[D", 0, 62, false},
    {"\033[[E", 0, 63, false},
    {"\033[15~", 0, 63, false},
    {"\033[17~", 0, 64, false},
    {"\033[18~", 0, 65, false},
    {"\033[19~", 0, 66, false},
    {"\033[20~", 0, 67, false},
    {"\033[21~", 0, 68, false},
    {"\033[23~", 0, 133, false},
    {"\033[24~", 0, 134, false},
};

TEST(TerminalKeys, EveryBoundSequenceGivesItsKeyStroke) {
  // Both directions are compared: the loop over the bindings looks up a row for each, and the last
  // loop looks for each row among what was bound. One direction alone would miss either a dropped
  // or an added sequence.
  std::set<std::string> expected;
  for (const BoundSequence& row : kEverySequence) {
    ASSERT_TRUE(expected.insert(row.sequence).second) << "a row twice: " << row.sequence + 1;
  }
  std::set<std::string> bound;
  for (const KeyBinding& binding : terminalKeyBindings()) {
    const std::string sequence = binding.sequence;
    bound.insert(sequence);
    const auto row = std::find_if(std::begin(kEverySequence), std::end(kEverySequence),
                                  [&](const BoundSequence& r) { return sequence == r.sequence; });
    if (row == std::end(kEverySequence)) {
      ADD_FAILURE() << "bound but not in the rows: " << sequence.substr(1);
      // Without a row there is nothing to compare with, and the end of the table must not be
      // dereferenced.
      continue;
    }
    EXPECT_EQ(binding.replace, row->replace) << sequence.substr(1);
    check({row->sequence + 1, keyCode(binding.code), row->character, row->scan});
  }
  for (const std::string& sequence : expected) {
    EXPECT_TRUE(bound.count(sequence)) << "not bound: " << sequence.substr(1);
  }
}

// Every byte below 128 as the terminal delivers it in raw mode, and the keystroke it gives
// (-1: none).
TEST(TerminalKeys, EveryAsciiByteGivesItsKeyStroke) {
  struct Byte {
    int character;
    int scan;
  };
  // The control bytes: Ctrl+letter with the letter's scan code, except those that are keys
  // of their own (Backspace, Tab, Enter, ESC) and those that are never keys (NUL, Ctrl+Z).
  constexpr Byte kControls[32] = {
      {-1, -1}, {1, 30},  {2, 48},  {3, 46},  {4, 32},  {5, 18},  {6, 33},  {7, 34},
      {8, 14},  {9, 15},  {10, 36}, {11, 37}, {12, 38}, {13, 28}, {14, 49}, {15, 24},
      {16, 25}, {17, 16}, {18, 19}, {19, 31}, {20, 20}, {21, 22}, {22, 47}, {23, 17},
      {24, 45}, {25, 21}, {-1, -1}, {27, 1},  {28, 43}, {29, 27}, {30, 7},  {31, 12},
  };
  // The printable characters by the US-layout key that types them, unshifted and shifted.
  const std::pair<const char*, int> kKeys[] = {
      {"`~", 41}, {"1!", 2},   {"2@", 3},  {"3#", 4},  {"4$", 5},   {"5%", 6},  {"6^", 7},
      {"7&", 8},  {"8*", 9},   {"9(", 10}, {"0)", 11}, {"-_", 12},  {"=+", 13}, {"qQ", 16},
      {"wW", 17}, {"eE", 18},  {"rR", 19}, {"tT", 20}, {"yY", 21},  {"uU", 22}, {"iI", 23},
      {"oO", 24}, {"pP", 25},  {"[{", 26}, {"]}", 27}, {"\\|", 43}, {"aA", 30}, {"sS", 31},
      {"dD", 32}, {"fF", 33},  {"gG", 34}, {"hH", 35}, {"jJ", 36},  {"kK", 37}, {"lL", 38},
      {";:", 39}, {"'\"", 40}, {"zZ", 44}, {"xX", 45}, {"cC", 46},  {"vV", 47}, {"bB", 48},
      {"nN", 49}, {"mM", 50},  {",<", 51}, {".>", 52}, {"/?", 53},  {" ", 57},
  };
  // Filled in steps: -2 everywhere, then the control bytes, DEL and the printable characters. A
  // byte that no step reached still holds -2 and fails below, while -1 is a known answer.
  Byte every[128];
  for (int byte = 0; byte < 128; ++byte) every[byte] = {-2, -2};  // not in the table yet
  // The byte is the index. Byte 30 is Ctrl+^, so it has scan code 7, that of the 6 key.
  for (int byte = 0; byte < 32; ++byte) every[byte] = kControls[byte];
  every[127] = {8, 14};  // DEL: Backspace
  for (const auto& [characters, scan] : kKeys) {
    // Both characters of a pair get the same scan code: qQ with 16 fills the entries for q and Q.
    // The 47 pairs and the space make 95 entries, which with the 32 control bytes and DEL cover
    // all 128.
    for (const char* c = characters; *c != '\0'; ++c) every[static_cast<int>(*c)] = {*c, scan};
  }
  for (int byte = 0; byte < 128; ++byte) {
    ASSERT_NE(every[byte].character, -2) << "no row for byte " << byte;
    const auto key = character(static_cast<char32_t>(byte));
    if (every[byte].character < 0) {
      EXPECT_FALSE(key) << "byte " << byte << " is no key";
      continue;
    }
    ASSERT_TRUE(key) << "byte " << byte;
    EXPECT_EQ(key->character, every[byte].character) << "byte " << byte;
    EXPECT_EQ(key->scan, every[byte].scan) << "byte " << byte;
  }
}

}  // namespace
}  // namespace rhythmate::host
