#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat_pages/beat_watch.h"
#include "core/page_ids.h"
#include "core/state_queries.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// The colours of the whole screen after a beat, as "fg/bg"; "mixed" when cells differ
// outside the figures in the middle.
std::string screenColours(const Session& s) {
  const int fg = s.foregroundAt(kBlinkVideoPage, 1, 1), bg = s.backgroundAt(kBlinkVideoPage, 1, 1);
  for (int row : {1, 5, 20, 24}) {
    for (int column : {1, 20, 40}) {
      if (s.foregroundAt(kBlinkVideoPage, row, column) != fg ||
          s.backgroundAt(kBlinkVideoPage, row, column) != bg) {
        return "mixed";
      }
    }
  }
  return std::to_string(fg) + "/" + std::to_string(bg);
}

struct BlinkCase {
  const char* name;
  char videoKey;
  const char* rhythm;
  char accent;  // answer to the accent question
  std::vector<std::string> colours;
};

class BlinkSequence : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(BlinkSequence, RepaintsTheScreenInTheColoursOfEachBeat) {
  const BlinkCase& c = GetParam();
  Session s(AdapterKind::Pages40, c.videoKey);
  s.enter(c.rhythm, "", c.accent);
  s.tapExtended(scan::F8);
  ASSERT_EQ(s.ctx.frame.page.currentPage, kBlinkPage);
  s.press(' ');
  std::vector<std::string> seen;
  runBeats(s, static_cast<int>(c.colours.size()),
           [&](const DisplayedBeat&) { seen.push_back(screenColours(s)); });
  EXPECT_EQ(seen, c.colours);
}

// A new rhythm entered from the Blink page after a run leaves the page at rest again, as
// it was before the run: no beat's colours linger on it.
TEST(BlinkPage, ANewRhythmLeavesThePageAtRest) {
  Session s(AdapterKind::Pages40, 'C');
  s.enter("4 4 4 4", "", '\r');
  s.tapExtended(scan::F8);
  ASSERT_EQ(s.ctx.frame.page.currentPage, kBlinkPage);
  const std::string atRest = screenColours(s);
  s.press(' ');
  std::vector<std::string> seen;
  runBeats(s, 2, [&](const DisplayedBeat&) { seen.push_back(screenColours(s)); });
  ASSERT_NE(seen.back(), atRest);
  s.tap(' ', 0.01);  // Finish
  s.tap(' ', 0.01);  // Reset
  s.tap(' ', 0.01);  // Cancel
  s.runFor(1);

  s.enter("4 4", "", '\r');
  EXPECT_EQ(s.ctx.frame.page.currentPage, kBlinkPage);
  EXPECT_EQ(screenColours(s), atRest);
}

// Colour presets 1 and 5: Color 7/1 and 1/3; B&W 7/0 and 0/7.
INSTANTIATE_TEST_SUITE_P(
    Screens, BlinkSequence,
    ::testing::Values(
        // The accent shows grey and starts the alternation again in every bar.
        BlinkCase{"ColourWithAccents",
                  'C',
                  "4 4 4 4",
                  '\r',
                  {"0/7", "7/0", "1/3", "7/0", "0/7", "7/0", "1/3", "7/0"}},
        BlinkCase{"ColourWithAccentsOddBar",
                  'C',
                  "4 -4 4",
                  '\r',
                  {"0/7", "0/7", "7/0", "0/7", "0/7", "7/0"}},
        BlinkCase{"ColourWithoutAccents",
                  'C',
                  "4 4 4 4",
                  'N',
                  {"1/3", "7/0", "1/3", "7/0", "1/3", "7/0"}},
        BlinkCase{"ColourOneBeatBar", 'C', "4", '\r', {"1/3", "7/0", "1/3", "7/0"}},
        BlinkCase{"BlackAndWhiteIgnoresAccents",
                  'B',
                  "4 4 4",
                  '\r',
                  {"0/7", "7/0", "0/7", "7/0", "0/7", "7/0"}}),
    [](const ::testing::TestParamInfo<BlinkCase>& info) { return std::string(info.param.name); });

TEST(BlinkPage, ShowsBarBeatAndTempoInTheMiddleAndRestsInPresetOneWhileIdle) {
  Session s;
  s.enter("4 4 4 4");
  s.tapExtended(scan::F8);
  EXPECT_EQ(screenColours(s), "7/1");  // colour preset 1 on a colour screen
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 13, 16, 10), "Beats:   4");
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 14, 16, 10), "Tempo: 120");
  EXPECT_EQ(s.presetAt(kBlinkVideoPage, 13, 16), 4);
  EXPECT_EQ(s.rowText(kBlinkVideoPage, 12), std::string(40, ' '));  // no bar yet

  s.press(' ');
  runBeats(s, 6, [](const DisplayedBeat&) {});
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 12, 16, 10), "Bar:     2");
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 13, 16, 10), "Beat:    2");
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 14, 16, 10), "Tempo: 120");

  // The finish: the bars played, and the screen back in preset 1.
  s.press(' ');
  runBeats(s, 8, [](const DisplayedBeat&) {});
  ASSERT_TRUE(isIdle(s.ctx));
  EXPECT_EQ(screenColours(s), "7/1");
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 12, 16, 10), "Bars:    2");
  EXPECT_EQ(s.textAt(kBlinkVideoPage, 13, 16, 10), "Beats:   4");
}

TEST(BlinkPage, BlinksWithoutFiguresWhileTheStatisticsAreSuppressed) {
  Session s;
  s.enter("4 4 4 4");
  s.tapExtended(scan::F8);
  s.tap('-');
  ASSERT_GT(s.ctx.load.statsSuppression, 0);
  s.press(' ');
  std::vector<std::string> seen;
  bool blank = true;
  runBeats(s, 4, [&](const DisplayedBeat&) {
    seen.push_back(screenColours(s));
    for (int row = 12; row <= 14; ++row) {
      blank = blank && s.textAt(kBlinkVideoPage, row, 1, 40) == std::string(40, ' ');
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"0/7", "7/0", "1/3", "7/0"}));
  EXPECT_TRUE(blank);
}

}  // namespace
}  // namespace rhythmate::testing
