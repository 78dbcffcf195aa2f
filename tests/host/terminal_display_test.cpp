/*
 * Checks the arithmetic that places the screen and its notices, with plain numbers and no
 * terminal. placeScreen centres the screen, and its result goes into placeNotice, which wraps the
 * text and picks a spot below the screen or over its last rows. Rows and columns of the results
 * count from 0.
 */
#include "host/terminal_display.h"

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
  // Spare space is halved and rounded down: 31x81 in rows and columns leaves 6 and 1 around a
  // 25x80 screen, so top is 3 and left is 0. The notice row is free once a row remains below: at
  // 26 rows the screen ends at row 24 and row 25 is left.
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
    // Where the screen does not fit, the position in the table is only filler and is not compared.
    if (!c.fits) continue;
    EXPECT_EQ(place.top, c.top) << label;
    EXPECT_EQ(place.left, c.left) << label;
    EXPECT_EQ(place.noticeRowFree, c.noticeRowFree) << label;
  }
}

TEST(TerminalDisplay, TheSizeNoticeNamesTheScreenWidth) {
  // The notice takes columns before rows, the reverse of placeScreen.
  EXPECT_EQ(tooSmallNotice(40, 25), "RHYTHMATE needs a terminal of at least 40x25");
  EXPECT_EQ(tooSmallNotice(80, 25), "RHYTHMATE needs a terminal of at least 80x25");
}

}  // namespace
}  // namespace rhythmate::host

namespace rhythmate::host {
namespace {

// A word longer than the width starts on a line of its own: "two b" would fit in 5, yet "blanks"
// becomes "blank" and "s". Runs of blanks leave no empty lines.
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
  for (const auto& c : cases) EXPECT_EQ(wrapText(c.text, c.width), c.lines) << c.text;
}

TEST(HostNotice, GoesWholeBelowTheScreenWhenThereIsRoomElseOverItsLastRows) {
  const std::string longText =
      "Cannot write the WAV file /tmp/full/recording.wav: No space left on device; playing "
      "silently.";  // 93 characters; the first 75 fit in 80 columns up to a blank
  // At 80x28 the screen starts at row 1, leaving rows 26 and 27 for lines of 75 and 17 characters;
  // left moves from 20 to 80 - 75 = 5. At 80x26 only one row is free, so the text wraps to 40 and
  // its three lines start at 25 - 3 = 22.
  const struct {
    const char* label;
    int rows, columns;
    std::string text;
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
    const NoticeLayout layout = placeNotice(place, c.rows, c.columns, 25, 40, c.text);
    EXPECT_EQ(static_cast<int>(layout.lines.size()), c.lines) << c.label;
    EXPECT_EQ(layout.top, c.top) << c.label;
    EXPECT_EQ(layout.left, c.left) << c.label;
    EXPECT_EQ(layout.width, c.width) << c.label;
    EXPECT_EQ(layout.coveredScreenRows, c.covered) << c.label;
    std::string joined;
    for (const std::string& line : layout.lines) {
      EXPECT_LE(static_cast<int>(line.size()), layout.width) << c.label;
      joined += (joined.empty() ? "" : " ") + line;
    }
    // Joining with single blanks restores the text only because no case has double blanks or a
    // word too long for its line.
    EXPECT_EQ(joined, c.text) << c.label;  // nothing of it is cut
  }
}

}  // namespace
}  // namespace rhythmate::host
