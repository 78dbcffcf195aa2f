#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "beat_pages/beat_indicators.h"
#include "beat_pages/beat_watch.h"
#include "beat_pages/pendulum_pages.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/state_queries.h"
#include "platform/cp437.h"
#include "support/program_fixture.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

constexpr int kLeft = kLeftPendulumVideoPage;
constexpr int kMiddle = kMiddlePendulumVideoPage;
constexpr int kRight = kRightPendulumVideoPage;

// The Metronome page entered while idle, the rhythm accepted at the tempo given.
void enterMetronome(Session& s, const char* rhythm, const char* tempo = "") {
  s.enter(rhythm, tempo);
  s.tapExtended(scan::F9);
  ASSERT_EQ(s.ctx.frame.page.currentPage, kMetronomePage);
}

struct SequenceCase {
  const char* rhythm;
  std::vector<std::pair<int, int>> beats;  // {beat, video page shown}
};

class PendulumSequence : public ::testing::TestWithParam<SequenceCase> {};

// The side follows the count of beats displayed, not the place of the beat in the bar.
TEST_P(PendulumSequence, FlipsLeftRightFromTheFirstBeatAndShowsTheMiddleAtTheFinish) {
  const SequenceCase& c = GetParam();
  Session s;
  enterMetronome(s, c.rhythm);
  EXPECT_EQ(s.pc.text().visiblePage(), kMiddle);

  s.press(' ');
  std::vector<std::pair<int, int>> seen;
  int singlePresents = 0;
  bool wholePages = true;
  runBeats(s, static_cast<int>(c.beats.size()), [&](const DisplayedBeat& b) {
    seen.emplace_back(b.beat, s.pc.text().visiblePage());
    singlePresents += b.presents == 1;
    wholePages = wholePages && viewShowsPage(s, s.pc.text().visiblePage());
  });
  EXPECT_EQ(seen, c.beats);
  // Each beat is one flip of the shown page, presented in one piece.
  EXPECT_EQ(singlePresents, static_cast<int>(c.beats.size()));
  EXPECT_TRUE(wholePages);

  // The finish shows the upright rod with its final downbeat.
  s.press(' ');
  int middleAt = -1;
  runBeats(s, 8, [&](const DisplayedBeat& b) {
    if (middleAt < 0 && s.pc.text().visiblePage() == kMiddle) middleAt = b.beat;
  });
  EXPECT_EQ(middleAt, 1);
  EXPECT_TRUE(isIdle(s.ctx));
  EXPECT_EQ(s.pc.text().visiblePage(), kMiddle);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, PendulumSequence,
    ::testing::Values(
        SequenceCase{"4 4 4 4",
                     {{1, kLeft},
                      {2, kRight},
                      {3, kLeft},
                      {4, kRight},
                      {1, kLeft},
                      {2, kRight},
                      {3, kLeft},
                      {4, kRight}}},
        SequenceCase{"4 4 4",
                     {{1, kLeft}, {2, kRight}, {3, kLeft}, {1, kRight}, {2, kLeft}, {3, kRight}}}));

TEST(MetronomePage, ACancelLeavesTheShownSideAndANewRunStartsOnTheLeft) {
  Session s;
  enterMetronome(s, "4 4 4 4");
  s.press(' ');
  runBeats(s, 2, [](const DisplayedBeat&) {});
  ASSERT_EQ(s.pc.text().visiblePage(), kRight);
  s.tap(' ', 0.01);  // Finish
  s.tap(' ', 0.01);  // Reset
  s.tap(' ', 0.01);  // Cancel
  ASSERT_EQ(s.ctx.engine.runState, RunState::Cancel);
  s.runFor(1);
  EXPECT_EQ(s.pc.text().visiblePage(), kRight);

  s.press(' ');
  int first = 0;
  runBeats(s, 1, [&](const DisplayedBeat&) { first = s.pc.text().visiblePage(); });
  EXPECT_EQ(first, kLeft);
}

TEST(MetronomePage, ANewRhythmShowsTheRodUprightAgain) {
  Session s;
  enterMetronome(s, "4 4 4 4");
  s.press(' ');
  runBeats(s, 2, [](const DisplayedBeat&) {});
  s.tap(' ', 0.01);  // Finish
  s.tap(' ', 0.01);  // Reset
  s.tap(' ', 0.01);  // Cancel
  s.runFor(1);
  ASSERT_EQ(s.pc.text().visiblePage(), kRight);

  s.enter("4 4", "");
  EXPECT_EQ(s.ctx.frame.page.currentPage, kMetronomePage);
  EXPECT_EQ(s.pc.text().visiblePage(), kMiddle);
}

// Rows of the picture that the rod and the weight cross.
std::vector<std::string> pictureRows(const ProgramFixture& s, int page) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 23; ++row) rows.push_back(s.textAt(page, row, 1, 40));
  return rows;
}

struct WeightCase {
  int tempo;
  int row;
};

class PendulumWeight : public ::testing::TestWithParam<WeightCase> {};

// Moving the weight by patching the rod gives the same pages as painting them afresh with
// the weight in its new row.
TEST_P(PendulumWeight, FollowsTheTempoOnAllThreePagesWhileIdle) {
  const WeightCase& c = GetParam();
  Session s;
  enterMetronome(s, "4 4 4 4", std::to_string(c.tempo).c_str());
  const PendulumState& pendulum = s.ctx.pendulum;
  EXPECT_EQ(pendulum.weightRow, c.row);

  // The reference: a program whose pages were painted with the weight in that row.
  ProgramFixture fresh(AdapterKind::Pages40, std::nullopt);
  fresh.ctx.pendulum.weightRow = c.row;
  fresh.runStartUp('C');
  EXPECT_EQ(pictureRows(s, kLeft), pictureRows(fresh, kLeft));
  EXPECT_EQ(pictureRows(s, kRight), pictureRows(fresh, kRight));
  EXPECT_EQ(pictureRows(s, kMiddle), pictureRows(fresh, kMiddle));

  const int w = c.row;
  EXPECT_EQ(s.textAt(kLeft, w + 4, w + 4, 3), "███");
  EXPECT_EQ(s.textAt(kRight, w + 4, 35 - w, 3), "███");
  // The lowest row has room for one row of the weight only.
  EXPECT_EQ(s.textAt(kLeft, w + 5, w + 4, 3) == "███", w != 12);
  EXPECT_EQ(s.textAt(kMiddle, w + 3, 19, 4), "▐██▌");
  EXPECT_EQ(s.textAt(kMiddle, w + 4, 19, 4), "▐██▌");
  for (int r = 1; r <= 13; ++r) {
    if (r != w && r != w + 1) {
      EXPECT_EQ(s.textAt(kMiddle, r + 3, 19, 4), "-││-") << "rod row " << r;
    }
  }
  const std::string tempo = (c.tempo < 100 ? " " : "") + std::to_string(c.tempo);
  for (int page : {kLeft, kMiddle, kRight}) EXPECT_EQ(s.textAt(page, 24, 12, 3), tempo);
}

INSTANTIATE_TEST_SUITE_P(Tempi, PendulumWeight,
                         ::testing::Values(WeightCase{38, 1}, WeightCase{39, 2}, WeightCase{127, 8},
                                           WeightCase{128, 9}, WeightCase{214, 11},
                                           WeightCase{215, 12}, WeightCase{32, 1},
                                           WeightCase{255, 12}));

TEST(MetronomePage, DuringARunTheWeightMovesOnTheSidePagesAndOnTheMiddleOnlyAtTheFinish) {
  Session s;
  enterMetronome(s, "4 4 4 4");
  s.press(' ');
  runBeats(s, 2, [](const DisplayedBeat&) {});
  s.tapExtended(scan::Home);  // on this page Home halves the tempo
  ASSERT_EQ(s.ctx.tempo.tempo, 60);
  EXPECT_EQ(s.textAt(kLeft, 8, 8, 3), "███");
  EXPECT_EQ(s.textAt(kRight, 8, 31, 3), "███");
  EXPECT_EQ(s.textAt(kLeft, 12, 12, 3), "\\\\ ");  // the old weight gone: rod row 8 again
  EXPECT_EQ(s.textAt(kLeft, 24, 12, 3), " 60");
  EXPECT_EQ(s.textAt(kMiddle, 11, 19, 4), "▐██▌");  // not shown during the run
  EXPECT_EQ(s.textAt(kMiddle, 24, 12, 3), "120");

  s.press(' ');
  runBeats(s, 8, [](const DisplayedBeat&) {});
  ASSERT_TRUE(isIdle(s.ctx));
  EXPECT_EQ(s.textAt(kMiddle, 7, 19, 4), "▐██▌");
  EXPECT_EQ(s.textAt(kMiddle, 8, 19, 4), "▐██▌");
  EXPECT_EQ(s.textAt(kMiddle, 11, 19, 4), "-││-");
  EXPECT_EQ(s.textAt(kMiddle, 24, 12, 3), " 60");
  EXPECT_EQ(s.ctx.pendulum.drawnMiddleWeightRow, 4);
}

}  // namespace
}  // namespace rhythmate::testing
