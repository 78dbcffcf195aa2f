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

}  // namespace
}  // namespace rhythmate::host
