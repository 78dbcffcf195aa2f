/*
 * Checks the display's layout and glyph rules as plain calculations: the tests pass sizes, texts,
 * character codes and screen cells as values and compare the results, so no terminal is opened. A
 * screen cell is 16 bits, with the colours in the high byte and the character code in the low one.
 * The notice tests build on the placement: placeScreen centres the 25-row screen, and placeNotice
 * takes that result to find where the wrapped lines can go.
 */
#include "host/terminal/terminal_display.h"

#include <gtest/gtest.h>

namespace rhythmate::host {
namespace {

TEST(TerminalDisplay, TheScreenIsCentredAndTheNoticeRowFoundBelowIt) {
  struct Case {
    int rows, columns, screenColumns;
    bool fits;
    int top, left;
    bool noticeRowFree;
  };
  // The spare rows and columns are halved and rounded down, so an odd one falls below or to the
  // right: 30 rows leave 5, of which 2 go above and 3 below; 26 rows leave 1, which stays below
  // and is free for a notice.
  const Case cases[] = {
      {25, 80, 40, true, 0, 20, false}, {25, 40, 40, true, 0, 0, false},
      {26, 80, 80, true, 0, 0, true},   {30, 100, 40, true, 2, 30, true},
      {31, 81, 80, true, 3, 0, true},   {24, 80, 40, false, 0, 0, false},
      {25, 79, 80, false, 0, 0, false}, {25, 39, 40, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    const ScreenPlacement place = placeScreen(c.rows, c.columns, 25, c.screenColumns);
    const auto label = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " for " +
                       std::to_string(c.screenColumns);
    EXPECT_EQ(place.fits, c.fits) << label;
    if (!c.fits) continue;
    EXPECT_EQ(place.top, c.top) << label;
    EXPECT_EQ(place.left, c.left) << label;
    EXPECT_EQ(place.noticeRowFree, c.noticeRowFree) << label;
  }
}

TEST(TerminalDisplay, OnlyAScreenWithSomethingToSeeNeedsItsSize) {
  std::vector<std::uint16_t> cleared(25 * 80, 0x0720);  // grey on black blanks
  EXPECT_TRUE(showsNothing(cleared));
  cleared[0] = 0x0700;  // NUL and the blank 0xFF look the same
  cleared[1] = 0x07FF;
  EXPECT_TRUE(showsNothing(cleared));
  struct Case {
    const char* what;
    std::uint16_t cell;
  };
  // A blank is something to see once its background is not black: 0x1720 differs from 0x0720 only
  // there.
  for (const Case& c : {Case{"a letter", 0x0741}, Case{"a blank on blue", 0x1720},
                        Case{"a block", 0x07DB}, Case{"a blinking blank on red", 0xC720}}) {
    std::vector<std::uint16_t> cells = cleared;
    // The last cell is the one changed, so a scan that stopped early would miss it.
    cells[25 * 80 - 1] = c.cell;
    EXPECT_FALSE(showsNothing(cells)) << c.what;
  }
}

TEST(TerminalDisplay, TheSizeNoticeNamesBothSizesAndTheWayOut) {
  EXPECT_EQ(tooSmallNotice(40, 25, 80, 24),
            "RHYTHMATE needs a terminal of at least 40x25; this one is 80x24. Make it larger, or "
            "press Ctrl+C to quit.");
  EXPECT_EQ(tooSmallNotice(80, 25, 79, 30).substr(0, 63),
            "RHYTHMATE needs a terminal of at least 80x25; this one is 79x30");
}

TEST(TerminalDisplay, NoticesWrapInWholeWords) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> rows;
  };
  // A row may be filled exactly: press Ctrl+C has 12 characters and fits a width of 12. Runs of
  // blanks count as one break, blanks at the ends are dropped, and an empty text gives no rows.
  const Case cases[] = {
      {"press Ctrl+C to quit", 20, {"press Ctrl+C to quit"}},
      {"press Ctrl+C to quit", 12, {"press Ctrl+C", "to quit"}},
      {"press Ctrl+C to quit", 6, {"press", "Ctrl+C", "to", "quit"}},
      // Only a word longer than the row is cut.
      {"at least 40x25; now", 4, {"at", "leas", "t", "40x2", "5;", "now"}},
      {"  two   blanks ", 9, {"two", "blanks"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrapWords(c.text, c.width), c.rows) << c.text << " in " << c.width;
  }
  // Every row of the real notice fits a 20-column terminal and no word is broken.
  for (const std::string& row : wrapWords(tooSmallNotice(40, 25, 20, 30), 20)) {
    EXPECT_LE(row.size(), 20u) << row;
    EXPECT_NE(row.front(), ' ');
  }
}

// These three predicates play the part of the locale: they tell glyphOf which characters can be
// shown as themselves.
bool showsAll(wchar_t) {
  return true;
}
bool showsAscii(wchar_t c) {
  return c < 0x80;
}
bool showsLatin1(wchar_t c) {
  return c < 0x100;
}

TEST(TerminalDisplay, GlyphsFollowTheLocaleAndTheLineDrawingSet) {
  // The argument lists the line-drawing characters in pairs, as terminfo does. The result holds
  // the letters the terminal can draw, in the same form as linesOnly below.
  const std::string vt100 =
      lineDrawingLetters("++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  struct Case {
    const char* what;
    std::uint8_t code;
    bool utf8;
    const std::string* set;
    bool (*shows)(wchar_t);
    Glyph glyph;
  };
  const std::string none;
  const std::string linesOnly = "qx";
  const Case cases[] = {
      {"UTF-8 box", 0xC9, true, &vt100, showsAll, {L'\u2554', false}},
      {"UTF-8 half", 0xAB, true, &vt100, showsAll, {L'\u00BD', false}},
      {"ASCII letter", 'A', false, &vt100, showsAscii, {L'A', false}},
      {"C single corner", 0xDA, false, &vt100, showsAscii, {L'l', true}},
      {"C double line", 0xCD, false, &vt100, showsAscii, {L'q', true}},
      {"C double corner", 0xBC, false, &vt100, showsAscii, {L'j', true}},
      {"C mixed tee", 0xC7, false, &vt100, showsAscii, {L't', true}},
      {"C full block", 0xDB, false, &vt100, showsAscii, {L'0', true}},
      {"C medium shade", 0xB1, false, &vt100, showsAscii, {L'a', true}},
      {"C light shade", 0xB0, false, &vt100, showsAscii, {L'h', true}},
      {"C degree", 0xF8, false, &vt100, showsAscii, {L'f', true}},
      // Not in the line-drawing set: an ASCII stand-in.
      {"C dark shade", 0xB2, false, &vt100, showsAscii, {L'#', false}},
      {"C half block", 0xDC, false, &vt100, showsAscii, {L'#', false}},
      {"C half", 0xAB, false, &vt100, showsAscii, {L'%', false}},
      {"C accent", 0x82, false, &vt100, showsAscii, {L'?', false}},
      // A terminal whose set lacks a letter: that character falls back to ASCII.
      {"few letters, corner", 0xDA, false, &linesOnly, showsAscii, {L'+', false}},
      {"few letters, line", 0xC4, false, &linesOnly, showsAscii, {L'q', true}},
      {"no set", 0xB3, false, &none, showsAscii, {L'|', false}},
      // A Latin-1 locale shows its own characters.
      {"Latin-1 half", 0xAB, false, &vt100, showsLatin1, {L'\u00BD', false}},
      {"Latin-1 accent", 0x82, false, &vt100, showsLatin1, {L'\u00E9', false}},
      {"Latin-1 box", 0xC4, false, &vt100, showsLatin1, {L'q', true}},
  };
  for (const Case& c : cases) {
    const Glyph glyph = glyphOf(c.code, c.utf8, *c.set, c.shows);
    EXPECT_EQ(glyph.character, c.glyph.character) << c.what;
    EXPECT_EQ(glyph.lineDrawing, c.glyph.lineDrawing) << c.what;
  }
}

TEST(TerminalDisplay, AHalfBeforeABlankIsSpelledOut) {
  auto cellsOf = [](std::string_view codes) {
    std::vector<std::uint16_t> cells;
    // char may be signed, and 0xAB would then widen to a negative number and overwrite the colour
    // byte 0x17 without the mask.
    for (char c : codes) cells.push_back(static_cast<std::uint16_t>(0x1700 | (c & 0xFF)));
    return cells;
  };
  struct Case {
    const char* cells;
    int columns;
    const char* shown;
  };
  // The spelled-out half uses up one blank, so the row keeps its length: half, blank, blank
  // becomes point, 5, blank. The literals are split after \xAB because the c and d behind it would
  // be read as further hex digits.
  const Case cases[] = {
      {"x1\xAB  )", 6, "x1.5 )"},
      {"x1\xAB\xBA", 4, "x1\xAB\xBA"},  // no room: the half stays as it is
      {"ab\xAB"
       "cd\xAB",
       3,
       "ab\xAB"
       "cd\xAB"},  // at a row end it does not borrow the next row
      {"\xAB \xAB ", 4, ".5.5"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> cells = cellsOf(c.cells);
    const std::vector<std::uint16_t> before = cells;
    spellHalves(cells, c.columns);
    EXPECT_EQ(cells, cellsOf(c.shown)) << c.cells;
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i] >> 8, before[i] >> 8);
  }
}

}  // namespace
}  // namespace rhythmate::host

namespace rhythmate::host {
namespace {

TEST(HostNotice, IsWrappedAtBlanksAndLongWordsAreBroken) {
  const struct {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Sound device lost: playing silently", 40, {"Sound device lost: playing silently"}},
      {"Sound device lost: playing silently", 20, {"Sound device lost:", "playing silently"}},
      {"Cannot write /a/very/long/path/name.wav",
       12,
       {"Cannot write", "/a/very/long", "/path/name.w", "av"}},
      {"  two  blanks ", 5, {"two", "blank", "s"}},
      {"", 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapWords(c.text, c.width), c.lines) << c.text;
}

TEST(HostNotice, GoesWholeBelowTheScreenWhenThereIsRoomElseOverItsLastRows) {
  const std::string longText =
      "Cannot write the WAV file /tmp/full/recording.wav: No space left on device; playing "
      "silently.";  // 93 characters; the first 75 fit in 80 columns up to a blank
  const struct {
    const char* label;
    int rows, columns;
    std::string text;
    // top and left are terminal positions counted from 0. covered is the number of screen rows the
    // notice hides, 0 when it lies below the screen.
    int lines, top, left, width, covered;
  } cases[] = {
      {"80x26, short: the free row, the screen's width", 26, 80, "Sound: PulseAudio, Null Output",
       1, 25, 20, 40, 0},
      {"80x26, long: two rows do not fit below, so over the screen", 26, 80, longText, 3, 22, 20,
       40, 3},
      {"80x28, long: two rows below, as wide as the longer", 28, 80, longText, 2, 26, 5, 75, 0},
      {"120x26, long: one wide row below, moved left to fit", 26, 120, longText, 1, 25, 27, 93, 0},
      {"80x25, short: over row 25", 25, 80, "Sound: PulseAudio, Null Output", 1, 24, 20, 40, 1},
      {"40x25, long: over rows 23 to 25", 25, 40, longText, 3, 22, 0, 40, 3},
  };
  for (const auto& c : cases) {
    const ScreenPlacement place = placeScreen(c.rows, c.columns, 25, 40);
    // A notice below is as wide as the screen or its longest line, whichever is more, and starts
    // at the screen's left edge unless it must move left: to 80 - 75 = 5 in the third case and 120
    // - 93 = 27 in the fourth. If it needs more rows than are free below, it is wrapped to the 40
    // screen columns and ends on the screen's last row: 25 - 3 = 22.
    const NoticeLayout layout = placeNotice(place, c.rows, c.columns, 25, 40, c.text);
    EXPECT_EQ(static_cast<int>(layout.lines.size()), c.lines) << c.label;
    EXPECT_EQ(layout.top, c.top) << c.label;
    EXPECT_EQ(layout.left, c.left) << c.label;
    EXPECT_EQ(layout.width, c.width) << c.label;
    EXPECT_EQ(layout.coveredScreenRows, c.covered) << c.label;
    std::string joined;
    for (const std::string& line : layout.lines) {
      EXPECT_LE(static_cast<int>(line.size()), layout.width) << c.label;
      // Joining with single blanks gives the text back only because it has no double blanks and no
      // word longer than a row.
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, c.text) << c.label;  // nothing of it is cut
  }
}

}  // namespace
}  // namespace rhythmate::host
