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

TEST(TerminalDisplay, TheSizeNoticeNamesTheScreenWidth) {
  EXPECT_EQ(tooSmallNotice(40, 25), "RHYTHMATE needs a terminal of at least 40x25");
  EXPECT_EQ(tooSmallNotice(80, 25), "RHYTHMATE needs a terminal of at least 80x25");
}

}  // namespace
}  // namespace rhythmate::host
