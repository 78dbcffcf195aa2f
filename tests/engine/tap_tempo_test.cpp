/*
 * Feeds series of clock readings to addTap and checks the tempo it returns, then runs that tempo
 * through clampTempo. A TapTempoState carries the series from one tap to the next, so the readings
 * must go in in the order tapped. The table looks at the last tap of each series, and the closing
 * test checks the result after each tap.
 */
#include "engine/tap_tempo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/tap_tempo_state.h"
#include "engine/tempo_control.h"

namespace rhythmate::testing {
namespace {

struct TapCase {
  const char* name;
  std::vector<float> taps;  // PC clock readings, in the order tapped
  std::optional<int> last;  // what the last tap gives, before the clamp
  int applied;              // the set tempo after the clamp (0: no tempo set)
  bool clamped;
};

class TapTempo : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapTempo, SetsTheTempoOfTheMeanOfTheLastFourIntervals) {
  const TapCase& c = GetParam();
  TapTempoState taps;
  std::optional<int> last;
  // Each tap overwrites the result of the one before, so only the last is compared; the earlier
  // taps matter through what they leave in the state.
  for (float now : c.taps) last = addTap(taps, now);
  EXPECT_EQ(last, c.last);
  // With no tempo there is nothing to clamp, so the applied and clamped values of such a case are
  // not looked at.
  if (!last) return;
  TempoState tempo;
  tempo.tempo = *last;
  EXPECT_EQ(clampTempo(tempo), c.clamped);
  EXPECT_EQ(tempo.tempo, c.applied);
}

INSTANTIATE_TEST_SUITE_P(
    Series, TapTempo,
    ::testing::Values(
        TapCase{"OneTapSetsNothing", {10.0f}, std::nullopt, 0, false},
        TapCase{"TwoTaps", {10.0f, 10.5f}, 120, 120, false},
        TapCase{"ThreeTapsTakeBothIntervals", {10.0f, 10.5f, 11.25f}, 96, 96, false},
        // .4 .6 .5 .6: the mean 0.525 s, not the last interval (100) nor the first (150).
        TapCase{
            "FiveTapsTakeAllFourIntervals", {10.0f, 10.4f, 11.0f, 11.5f, 12.1f}, 114, 114, false},
        // A first interval of 0.25 s would make it 133 if it still counted.
        TapCase{"SixTapsDropTheFirstInterval",
                {10.0f, 10.25f, 10.75f, 11.25f, 11.75f, 12.25f},
                120,
                120,
                false},
        TapCase{"NineTapsKeepOnlyTheLastFour",
                {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 14.5f, 15.0f, 15.5f, 16.0f},
                120,
                120,
                false},
        TapCase{"AGapOfTwoSecondsStartsANewSeries", {10.0f, 12.0f}, std::nullopt, 0, false},
        TapCase{"TheNewSeriesForgetsTheOld", {10.0f, 10.5f, 12.5f, 12.9f}, 150, 150, false},
        TapCase{"JustUnderTwoSecondsIsClampedTo32", {10.0f, 11.99f}, 31, 32, true},
        TapCase{"AboveThirtyOneAndAHalfRoundsUpTo32", {10.0f, 11.9047f}, 32, 32, false},
        TapCase{"BelowThirtyOneAndAHalfRoundsDownAndIsClamped", {10.0f, 11.9049f}, 31, 32, true},
        TapCase{"JustBelow255AndAHalfStays255", {10.0f, 10.2349f}, 255, 255, false},
        TapCase{"JustAbove255AndAHalfIsClampedTo255", {10.0f, 10.2348f}, 256, 255, true},
        TapCase{"VeryFastTapsAreClampedTo255", {10.0f, 10.05f, 10.1f, 10.15f}, 256, 255, true},
        TapCase{"TapsWithinOneClockReading", {10.0f, 10.0f, 10.0f}, 256, 255, true},
        TapCase{"AcrossMidnight", {86399.25f, 86399.75f, 0.25f, 0.75f}, 120, 120, false},
        TapCase{"AGapAcrossMidnight", {86399.0f, 1.0f}, std::nullopt, 0, false},
        TapCase{"AShortGapAcrossMidnight", {86399.5f, 1.0f}, 40, 40, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapTempo, EveryTapAfterTheFirstOfASeriesSetsATempo) {
  TapTempoState taps;
  EXPECT_EQ(addTap(taps, 100.0f), std::nullopt);
  EXPECT_EQ(addTap(taps, 101.0f), 60);
  EXPECT_EQ(addTap(taps, 101.5f), 80);  // intervals 1 and 0.5
  // The gap of 2.5 s drops the old series, but this tap is kept as the first of a new one: the
  // next comes 0.75 s later and gives 60 / 0.75 = 80.
  EXPECT_EQ(addTap(taps, 104.0f), std::nullopt);
  EXPECT_EQ(addTap(taps, 104.75f), 80);
}

}  // namespace
}  // namespace rhythmate::testing
