// The measurement at a bar start, the statistics lines with their alert styles, the bar
// count lines, and the clock reading across midnight.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/number_types.h"
#include "core/presets.h"
#include "core/rhythm_model.h"
#include "core/screen.h"
#include "core/supervision_state.h"
#include "engine/run_states.h"
#include "main_pages/main_page_fields.h"
#include "supervision/bar_statistics.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

// A 4/4 bar at tempo 120, timing started at clock 1000 s.
void setUpBar(ProgramFixture& f) {
  f.ctx.rhythm.barLength = 16;
  f.ctx.rhythm.beatCount = 4;
  f.ctx.tempo.tempo = 120;
  f.ctx.stats.runStart = 1000;
  f.ctx.stats.elapsedAtBarStart = 0;
}

// What a bar start measures and changes: a 4/4 bar at tempo 120, timing started at 1000 s.
struct MeasuredBar {
  EngineState engine;
  BarStatistics stats;
  RhythmModel rhythm;
  TempoState tempo;

  MeasuredBar() {
    rhythm.barLength = 16;
    rhythm.beatCount = 4;
    tempo.tempo = 120;
    stats.runStart = 1000;
  }
  // The bar start at which `barsQueued` bars have been queued, with the clock at `clockNow`.
  bool barStart(Single barsQueued, Single clockNow) {
    engine.barsQueued = barsQueued;
    stats.clockNow = clockNow;
    return measureBar(engine, stats, rhythm, tempo);
  }
};

TEST(BarMeasurement, FirstBarStartMeasuresNothing) {
  MeasuredBar b;
  EXPECT_FALSE(b.barStart(1, 1002));
  EXPECT_EQ(b.engine.barNumber, 1);
  EXPECT_EQ(b.stats.actualTempo, 0);
  EXPECT_EQ(b.stats.elapsedAtBarStart, 0);
}

TEST(BarMeasurement, FirstBarStartOnlyBeeps) {
  ProgramFixture f;
  setUpBar(f);
  f.ctx.engine.barsQueued = 1;
  f.ctx.stats.clockNow = 1002;
  const int bells = f.sim.bells();
  onBarStart(f.ctx);
  EXPECT_EQ(f.ctx.engine.barNumber, 1);
  EXPECT_EQ(f.sim.bells(), bells + 1);
  EXPECT_EQ(f.ctx.stats.actualTempo, 0);
  EXPECT_EQ(f.ctx.stats.elapsedAtBarStart, 0);

  // A measured bar start does not beep.
  f.ctx.engine.barsQueued = 2;
  onBarStart(f.ctx);
  EXPECT_EQ(f.sim.bells(), bells + 1);
}

TEST(BarMeasurement, ActualAndAverageTempoFromTheClock) {
  MeasuredBar b;
  // Bar 1 took exactly 2 s: 120 crotchets per minute.
  EXPECT_TRUE(b.barStart(2, 1002));
  EXPECT_EQ(b.engine.barNumber, 2);
  EXPECT_FLOAT_EQ(b.stats.lastBarSeconds, 2);
  EXPECT_FLOAT_EQ(b.stats.actualTempo, 120);
  EXPECT_FLOAT_EQ(b.stats.elapsedAtBarStart, 2);
  EXPECT_FLOAT_EQ(b.stats.averageTempo, 120);

  // Bar 2 took 2.5 s: 96 now, two bars in 4.5 s on average.
  EXPECT_TRUE(b.barStart(3, 1004.5f));
  EXPECT_FLOAT_EQ(b.stats.lastBarSeconds, 2.5f);
  EXPECT_FLOAT_EQ(b.stats.actualTempo, 96);
  EXPECT_FLOAT_EQ(b.stats.elapsedAtBarStart, 4.5f);
  EXPECT_FLOAT_EQ(b.stats.averageTempo, 2 * 4 * 60 / 4.5f);
}

// The figures are single-precision: late in the day a clock reading keeps 1/128 s, so a bar
// read as 2.001 s is measured, and shown, as 2 s at exactly the set tempo.
TEST(BarMeasurement, LateInTheDayTheReadingsKeepSinglePrecision) {
  MeasuredBar b;
  b.stats.runStart = 80000;
  b.engine.barsQueued = 2;
  b.stats.clockNow = 80002.001;
  ASSERT_TRUE(measureBar(b.engine, b.stats, b.rhythm, b.tempo));
  EXPECT_EQ(b.stats.lastBarSeconds, 2.0f);
  EXPECT_EQ(b.stats.actualTempo, 120.0f);
  EXPECT_EQ(b.stats.averageTempo, 120.0f);
}

TEST(BarMeasurement, ZeroLengthBarTakesTheSetTempo) {
  MeasuredBar b;
  b.tempo.tempo = 77;
  EXPECT_TRUE(b.barStart(2, 1000));  // the same clock reading as the start
  EXPECT_EQ(b.stats.lastBarSeconds, 0);
  EXPECT_EQ(b.stats.actualTempo, 77);
  EXPECT_EQ(b.stats.averageTempo, 77);
}

TEST(BarStatisticsLines, WaitingForDataBeforeTheFirstMeasurement) {
  ProgramFixture f;
  setUpBar(f);
  f.ctx.stats.actualTempo = 0;
  showStatistics(f.ctx);
  EXPECT_EQ(f.textAt(0, 19, 23, 18), "(waiting for data)");
  EXPECT_EQ(f.textAt(0, 20, 23, 18), "(waiting for data)");
  EXPECT_EQ(f.presetAt(0, 19, 23), kLabel);
  // The time per bar is the nominal one, in capitals and inverse.
  EXPECT_EQ(f.textAt(0, 21, 23, 18), "TIME/BAR:  2.0000s");
  EXPECT_EQ(f.presetAt(0, 21, 23), kInverse);
  EXPECT_EQ(f.presetAt(0, 21, 35), kInverse);
  EXPECT_EQ(f.textAt(0, 22, 23, 18), "-Timer  :  0.0000s");
}

struct FlagCase {
  const char* name;
  float actual;
  float average;
  float lastBar;
  int missedTimingAge;
  int actualPreset;   // of the actual tempo's value
  int averagePreset;  // of the average tempo's value
  int barTimePreset;  // of the time per bar's value
};

class StatisticsFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(StatisticsFlags, AlertStylesMarkDoubtfulFigures) {
  const FlagCase& c = GetParam();
  ProgramFixture f;
  setUpBar(f);
  f.ctx.stats.actualTempo = c.actual;
  f.ctx.stats.averageTempo = c.average;
  f.ctx.stats.lastBarSeconds = c.lastBar;
  f.ctx.stats.missedTimingAge = c.missedTimingAge;
  f.ctx.stats.elapsedAtBarStart = 10;
  showStatistics(f.ctx);

  EXPECT_EQ(f.textAt(0, 19, 23, 9), "-Actual :");
  EXPECT_EQ(f.textAt(0, 20, 23, 9), "-Average:");
  EXPECT_EQ(f.textAt(0, 21, 23, 9), "Time/Bar:");
  EXPECT_EQ(f.presetAt(0, 19, 23), kLabel);
  EXPECT_EQ(f.presetAt(0, 19, 35), c.actualPreset) << c.name;
  EXPECT_EQ(f.presetAt(0, 20, 35), c.averagePreset) << c.name;
  EXPECT_EQ(f.presetAt(0, 21, 23), 1) << c.name;
  EXPECT_EQ(f.presetAt(0, 21, 35), c.barTimePreset) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticsFlags,
    ::testing::Values(FlagCase{"on tempo", 120, 120, 2, 0, kLabel, kLabel, 1},
                      FlagCase{"exactly 0.8 of the tempo", 96, 96, 2, 0, kLabel, kLabel, 1},
                      FlagCase{"exactly 1.2 of the tempo", 144, 144, 2, 0, kLabel, kLabel, 1},
                      FlagCase{"below 0.8", 95.9f, 95.9f, 2, 0, kAlert, kAlert, 1},
                      FlagCase{"above 1.2", 144.1f, 144.1f, 2, 0, kAlert, kAlert, 1},
                      FlagCase{"bar of exactly 0.2 s", 120, 120, 0.2f, 0, kLabel, kLabel, 1},
                      FlagCase{"bar shorter than 0.2 s", 120, 120, 0.19f, 0, kAlert, kLabel,
                               kAlert},
                      FlagCase{"zero-length bar", 120, 120, 0, 0, kLabel, kLabel, kInverse},
                      FlagCase{"bar start just missed", 120, 120, 2, -2, kAlert, kAlert, kAlert},
                      FlagCase{"missed a bar ago", 120, 120, 2, -1, kAlert, kLabel, kAlert}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
      return name;
    });

TEST(BarStatisticsLines, ValuesInTheirTemplates) {
  ProgramFixture f;
  setUpBar(f);
  f.ctx.stats.actualTempo = 119.876f;
  f.ctx.stats.averageTempo = 120.004f;
  f.ctx.stats.lastBarSeconds = 2.0021f;
  f.ctx.stats.elapsedAtBarStart = 125.5f;
  showStatistics(f.ctx);
  EXPECT_EQ(f.textAt(0, 19, 23, 18), "-Actual : 119.88  ");
  EXPECT_EQ(f.textAt(0, 20, 23, 18), "-Average: 120.00  ");
  EXPECT_EQ(f.textAt(0, 21, 23, 18), "Time/Bar:  2.0021s");
  EXPECT_EQ(f.textAt(0, 22, 23, 18), "-Timer  : 2m 5.50s");
}

TEST(BarCountLines, BarNumberCountAndBeats) {
  ProgramFixture f;
  setUpBar(f);
  showBeatsLine(f.ctx);
  EXPECT_EQ(f.textAt(0, 16, 23, 18), "Beats   :        4");

  f.ctx.engine.barNumber = 12;
  at(f.ctx, 16, 23);
  showBarNumber(f.ctx);
  EXPECT_EQ(f.textAt(0, 16, 23, 18), "Bar │Bts:   12│  4");

  f.ctx.engine.barNumber = 99999.5f;
  at(f.ctx, 16, 23);
  showBarNumber(f.ctx);
  EXPECT_EQ(f.textAt(0, 16, 23, 15), "Bar :   100000│");

  f.ctx.engine.barNumber = 7;
  at(f.ctx, 16, 23);
  showBarCount(f.ctx);
  EXPECT_EQ(f.textAt(0, 16, 23, 18), "Bars│Bts:    7│  4");

  // A finish before any bar was completed shows the beats line alone, inside the box.
  printAt(f.ctx, 17, 1, "XXXXXXXX");
  f.ctx.engine.barNumber = 0;
  at(f.ctx, 16, 23);
  showBarCount(f.ctx);
  EXPECT_EQ(f.textAt(0, 16, 23, 18), "Beats   :        4");
  EXPECT_EQ(f.textAt(0, 17, 1, 8), "XXXXXXXX");
}

TEST(ClockReading, MidnightMovesTheRunStartBackADayWhileRunning) {
  ProgramFixture f;
  f.ctx.engine.runState = RunState::Run;
  f.ctx.stats.clockBefore = 86399.5f;
  f.ctx.stats.runStart = 86000;
  f.ctx.stats.dateRedrawNeeded = false;
  // The simulated clock reads 12:00, which is below the reading before: midnight has passed.
  readClock(f.ctx);
  EXPECT_TRUE(f.ctx.stats.dateRedrawNeeded);
  EXPECT_EQ(f.ctx.stats.runStart, 86000 - 86400);
  EXPECT_EQ(f.ctx.stats.clockBefore, f.ctx.stats.clockNow);

  // While idle only the date is redrawn.
  f.ctx.engine.runState = RunState::Pause;
  f.ctx.stats.clockBefore = 86399.5f;
  f.ctx.stats.runStart = 86000;
  f.ctx.stats.dateRedrawNeeded = false;
  readClock(f.ctx);
  EXPECT_TRUE(f.ctx.stats.dateRedrawNeeded);
  EXPECT_EQ(f.ctx.stats.runStart, 86000);

  // No midnight: nothing moves.
  f.ctx.engine.runState = RunState::Run;
  f.ctx.stats.dateRedrawNeeded = false;
  f.sim.advance(1);
  readClock(f.ctx);
  EXPECT_FALSE(f.ctx.stats.dateRedrawNeeded);
  EXPECT_EQ(f.ctx.stats.runStart, 86000);
}

// The first bar of a run takes a reading of its own after the pass's reading; when
// midnight falls between the two, starting the timing must not swallow it.
TEST(ClockReading, TimingStartedJustPastMidnightStillRedrawsTheDate) {
  BarStatistics stats;
  LoadState load;
  load.loadMargin = 3;
  stats.clockBefore = 86399.99f;  // the pass's reading, just before midnight
  stats.clockNow = 0.01f;         // the fresh reading of the first bar
  startTiming(stats, load);
  EXPECT_TRUE(stats.dateRedrawNeeded);
  EXPECT_EQ(stats.runStart, 0.01f) << "the run begins after midnight: no shift";
  EXPECT_EQ(stats.clockBefore, 0.01f);
  EXPECT_EQ(load.loadMargin, 0);

  // A fresh reading later the same day changes nothing.
  stats.dateRedrawNeeded = false;
  stats.clockNow = 0.5f;
  startTiming(stats, load);
  EXPECT_FALSE(stats.dateRedrawNeeded);
}

}  // namespace
}  // namespace rhythmate
