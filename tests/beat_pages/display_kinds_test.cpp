#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat_pages/beat_watch.h"
#include "core/state_queries.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// On an 80-column screen the pages keep to the 40-column layout, centred.
TEST(BeatDisplayOnEightyColumns, TheRhythmAndBlinkPagesKeepToTheCentredLayout) {
  Session s(AdapterKind::Pages80, 'C');
  ASSERT_EQ(s.ctx.frame.columnOffset, 20);
  s.enter("4 4 4 4");
  s.tapExtended(scan::F2);
  s.press(' ');
  runBeats(s, 2, [](const DisplayedBeat&) {});
  EXPECT_EQ(s.presetAt(2, 5, 16), 3);  // the second label lit
  EXPECT_EQ(s.textAt(2, 2, 38, 3), "  2");

  s.tapExtended(scan::F8);
  runBeats(s, 1, [](const DisplayedBeat&) {});
  EXPECT_EQ(s.textAt(3, 13, 16, 10), "Beat:    " + std::to_string(s.ctx.engine.currentBeat));
  // The whole 80-column screen blinks, not only the layout's columns.
  EXPECT_EQ(s.pc.text().cell(3, 1, 1).attribute, s.pc.text().cell(3, 1, 80).attribute);
}

// A single-page display has the Main page only: its small pendulum and beat line still
// follow the beats, and a finish leaves the missing Rhythm page alone.
TEST(BeatDisplayOnOnePage, TheMainPageIndicatorsFollowTheBeatsThroughAFinish) {
  Session s(AdapterKind::Single, 'H');
  ASSERT_TRUE(s.ctx.frame.noVideoPages);
  s.enter("4 4 4");
  s.press(' ');
  std::vector<std::string> pictures;
  runBeats(s, 3, [&](const DisplayedBeat&) { pictures.push_back(s.textAt(0, 22, 14, 8)); });
  EXPECT_EQ(pictures, (std::vector<std::string>{"███\\    ", "    /███", "███\\    "}));
  EXPECT_EQ(s.textAt(0, 17, 23, 18), "Len│Beat:    4│  3");

  s.press(' ');
  runBeats(s, 4, [](const DisplayedBeat&) {});
  ASSERT_TRUE(isIdle(s.ctx));
  EXPECT_EQ(s.textAt(0, 22, 14, 8), "  ▐██▌  ");
  EXPECT_EQ(s.pc.text().visiblePage(), 0);
}

}  // namespace
}  // namespace rhythmate::testing
