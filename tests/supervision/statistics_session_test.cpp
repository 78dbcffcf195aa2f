// The statistics box in whole sessions on the simulated host: the bar count, the actual and
// average tempo, the time per bar, the run timer and the clock lines while a rhythm plays,
// after a finish, in fine time units, and across midnight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/presets.h"
#include "frame/main_loop.h"
#include "platform/key_characters.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

constexpr double kFrame = 1.0 / 48000;
// The run timer is drawn 8 times a second: what it shows may be this much behind.
constexpr double kTimerRedraw = 1 / 8.0;

// 00:00:01 on 24 December 2026: clock readings close to 0 are fine-grained in single
// precision, so the measurement is limited only by the moment a bar start is noticed.
constexpr LocalTime kJustAfterMidnight{1.0, 2026, 12, 24, 0, 0, 1};

// The value field of a statistics row (columns 32 to 40).
std::string valueOf(Session& s, int row) {
  return s.textAt(0, row, 32, 9);
}
std::string statsRow(Session& s, int row) {
  return s.textAt(0, row, 23, 18);
}

// " 12.3456s" or " 2m 5.50s" as seconds.
double secondsShown(const std::string& field) {
  int minutes = 0;
  double seconds = 0;
  if (std::sscanf(field.c_str(), "%dm%lfs", &minutes, &seconds) == 2) return minutes * 60 + seconds;
  if (std::sscanf(field.c_str(), "%lfs", &seconds) == 1) return seconds;
  ADD_FAILURE() << "not a duration: '" << field << "'";
  return -1;
}

// The first note start at or after a moment, in seconds of virtual time.
double firstOnsetAfter(const Session& s, double from) {
  for (const NoteOnset& onset : s.sim.onsets()) {
    const double at = static_cast<double>(onset.frame) / s.sim.sampleRate();
    if (at >= from) return at;
  }
  return -1;
}

// The spacing of single-precision readings near a clock value.
double clockStep(float reading) {
  return std::nextafter(reading, 1e9f) - reading;
}

struct BarRecord {
  float barNumber;
  float lastBarSeconds;
  float actualTempo;
  float averageTempo;
  float clockNow;
};

// Runs main-loop passes and takes down the statistics at every bar start.
std::vector<BarRecord> runRecordingBars(Session& s, double seconds) {
  std::vector<BarRecord> bars;
  const double end = s.sim.now() + seconds;
  float lastBar = s.ctx.engine.barNumber;
  while (s.sim.now() < end) {
    mainLoopPass(s.ctx);
    const BarStatistics& stats = s.ctx.stats;
    if (s.ctx.engine.barNumber != lastBar) {
      lastBar = s.ctx.engine.barNumber;
      bars.push_back(
          {lastBar, stats.lastBarSeconds, stats.actualTempo, stats.averageTempo, stats.clockNow});
    }
  }
  return bars;
}

struct TempoCase {
  const char* rhythm;
  const char* tempoAnswer;
  int tempo;
  int beats;
  int sixteenths;
  bool trapMode = false;  // bar starts caught by the low-queue handler instead of polling
};

void PrintTo(const TempoCase& c, std::ostream* out) {
  *out << '"' << c.rhythm << "\" at " << c.tempo << (c.trapMode ? ", trapped" : "");
}

class MeasuredTempo : public ::testing::TestWithParam<TempoCase> {};

// With the note queue playing every beat at its exact length, each bar measures the
// nominal bar time and the actual and average tempo come out as the set tempo.
TEST_P(MeasuredTempo, EqualsTheSetTempoWhenTheQueueIsExact) {
  const TempoCase& c = GetParam();
  Session s(AdapterKind::Pages40, 'C', kJustAfterMidnight);
  s.enter(c.rhythm, c.tempoAnswer);
  s.runFor(0.2);
  ASSERT_EQ(s.ctx.tempo.tempo, c.tempo);
  const double bar = 15.0 * c.sixteenths / c.tempo;
  if (c.trapMode) {
    s.tap(kEscape);
    s.tap(kCtrlP);
    ASSERT_TRUE(s.ctx.engine.trapMode);
  }

  s.tap(' ', 0);
  const double tapped = s.sim.now();
  std::vector<BarRecord> bars = runRecordingBars(s, 12 * bar + bar / 2);
  const double firstNote = firstOnsetAfter(s, tapped);
  ASSERT_GT(firstNote, 0);

  ASSERT_EQ(bars.size(), 13u) << "bar 1 and the starts of bars 2 to 13";
  EXPECT_EQ(bars[0].barNumber, 1);
  for (std::size_t i = 1; i < bars.size(); ++i) {
    const BarRecord& b = bars[i];
    SCOPED_TRACE("bar " + std::to_string(static_cast<int>(b.barNumber)));
    EXPECT_EQ(b.barNumber, static_cast<float>(i + 1));
    // Noticed within a frame or two of the note start, read to the clock's resolution.
    const double tolerance = 3 * kFrame + clockStep(b.clockNow);
    EXPECT_NEAR(b.lastBarSeconds, bar, tolerance);
    EXPECT_NEAR(b.actualTempo, c.tempo, c.tempo * tolerance / bar);
    EXPECT_NEAR(b.averageTempo, c.tempo, c.tempo * tolerance / (bar * static_cast<double>(i)));
  }

  // On screen: the count of the bar now playing, and the set tempo to two decimals.
  char line[64];
  std::snprintf(line, sizeof line, "Bar │Bts:%5d│%3d", 13, c.beats);
  EXPECT_EQ(statsRow(s, 16), line);
  std::snprintf(line, sizeof line, "-Actual :%7.2f  ", static_cast<double>(c.tempo));
  EXPECT_EQ(statsRow(s, 19), line);
  std::snprintf(line, sizeof line, "-Average:%7.2f  ", static_cast<double>(c.tempo));
  EXPECT_EQ(statsRow(s, 20), line);
  EXPECT_EQ(s.textAt(0, 21, 23, 9), "Time/Bar:");
  EXPECT_NEAR(secondsShown(valueOf(s, 21)), bar, 0.0002);
  EXPECT_EQ(s.textAt(0, 22, 23, 9), "-Timer  :");
  // The run timer counts from the first note and is redrawn on idle passes, 8 times a
  // second.
  EXPECT_NEAR(secondsShown(valueOf(s, 22)), s.sim.now() - firstNote, 0.003 + kTimerRedraw);
}

INSTANTIATE_TEST_SUITE_P(Rhythms, MeasuredTempo,
                         ::testing::Values(TempoCase{"4 4 4 4", "", 120, 4, 16},
                                           TempoCase{"3 3 2", "100", 100, 3, 8},
                                           TempoCase{"-4 4 6", "90", 90, 3, 14},
                                           TempoCase{"2 2 2 2 2 2 2", "233", 233, 7, 14},
                                           TempoCase{"4 4 4 4", "", 120, 4, 16, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.sixteenths) + "Sixteenths" +
                                  std::to_string(info.param.beats) + "BeatsAt" +
                                  std::to_string(info.param.tempo) +
                                  (info.param.trapMode ? "Trapped" : "Polled");
                         });

// At noon the readings step by 1/256 s; a bar of 2 s spans whole steps, so even there the
// figures are exact.
TEST(StatisticsBox, AWholeRunOnTheMainPageAtNoon) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  s.tap(' ', 0);
  const double tapped = s.sim.now();

  // The first bar has nothing to measure yet: the nominal time per bar stands in.
  s.runFor(1.0);
  const double firstNote = firstOnsetAfter(s, tapped);
  EXPECT_EQ(statsRow(s, 16), "Bar │Bts:    1│  4");
  EXPECT_EQ(statsRow(s, 19), "(waiting for data)");
  EXPECT_EQ(statsRow(s, 20), "(waiting for data)");
  EXPECT_EQ(s.presetAt(0, 19, 23), kLabel);
  EXPECT_EQ(statsRow(s, 21), "TIME/BAR:  2.0000s");
  EXPECT_EQ(s.presetAt(0, 21, 23), kInverse);
  EXPECT_EQ(s.presetAt(0, 21, 40), kInverse);
  EXPECT_EQ(s.textAt(0, 22, 23, 9), "-Timer  :");
  EXPECT_EQ(s.presetAt(0, 22, 23), kLabel);
  EXPECT_NEAR(secondsShown(valueOf(s, 22)), s.sim.now() - firstNote, 0.005 + kTimerRedraw);
  EXPECT_EQ(s.presetAt(0, 22, 32), kLabel);

  s.runUntil(firstNote + 2 * 10 + 1);  // in the middle of bar 11
  EXPECT_EQ(statsRow(s, 16), "Bar │Bts:   11│  4");
  EXPECT_EQ(statsRow(s, 19), "-Actual : 120.00  ");
  EXPECT_EQ(statsRow(s, 20), "-Average: 120.00  ");
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:  2.0000s");
  EXPECT_EQ(s.presetAt(0, 19, 33), kLabel) << "on tempo: not flagged";
  EXPECT_EQ(s.presetAt(0, 20, 33), kLabel);
  EXPECT_EQ(s.presetAt(0, 21, 23), kNormal);
  EXPECT_EQ(s.presetAt(0, 21, 35), kNormal);
  EXPECT_NEAR(secondsShown(valueOf(s, 22)), 21.0, 0.005 + kTimerRedraw);
  // The clock lines: the time of day of the simulated clock, the date as dd/mm-yy.
  EXPECT_EQ(statsRow(s, 23), "Time    : 12:00:" + std::to_string(static_cast<int>(s.sim.now())));
  EXPECT_EQ(s.presetAt(0, 23, 23), kNormal);
  EXPECT_EQ(s.presetAt(0, 23, 40), kNormal);
  EXPECT_EQ(statsRow(s, 24), "Date    : 23/12-26");
  EXPECT_EQ(s.presetAt(0, 24, 23), kLabel);
  EXPECT_EQ(s.ctx.stats.actualTempo, 120);
  EXPECT_EQ(s.ctx.stats.averageTempo, 120);
}

// A bar far shorter than the clock can be trusted for is flagged in the alert style.
TEST(StatisticsBox, ABarShorterThanAFifthOfASecondIsFlagged) {
  Session s;
  s.enter("1 1 1", "255");  // 3/16 at 255: 0.176 s a bar
  s.runFor(0.2);
  s.tap(' ', 0);
  s.runFor(3.1);
  EXPECT_EQ(s.textAt(0, 19, 23, 9), "-Actual :");
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 45.0 / 255, 0.004);
  EXPECT_EQ(s.presetAt(0, 19, 35), kAlert);
  EXPECT_EQ(s.presetAt(0, 21, 35), kAlert);
  EXPECT_EQ(s.presetAt(0, 20, 35), kLabel) << "the average is not flagged for short bars";
}

// SPACE at bar 5 finishes at the end of that bar: the completed bars are counted, the
// figures of the last bar stay, and the timer stops at the end of the run.
TEST(StatisticsBox, AFinishLeavesTheCountOfCompletedBarsAndTheLastFigures) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  s.tap(' ', 0);
  const double tapped = s.sim.now();
  s.runFor(0.5);
  const double firstNote = firstOnsetAfter(s, tapped);
  s.runUntil(firstNote + 4 * 2 + 1);
  s.tap(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Finish);
  s.runUntil(firstNote + 5 * 2 + 1);
  ASSERT_EQ(s.ctx.engine.runState, RunState::Pause);

  EXPECT_EQ(statsRow(s, 16), "Bars│Bts:    5│  4");
  EXPECT_EQ(statsRow(s, 19), "-Actual : 120.00  ");
  EXPECT_EQ(statsRow(s, 20), "-Average: 120.00  ");
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:  2.0000s");
  EXPECT_EQ(statsRow(s, 22), "-Timer  : 10.0000s");
  EXPECT_EQ(s.textAt(0, 11, 14, 8), "─Pause  ");

  // Idle: the timer no longer runs, the time of day still does.
  s.runFor(3);
  EXPECT_EQ(statsRow(s, 22), "-Timer  : 10.0000s");
  EXPECT_EQ(statsRow(s, 23), "Time    : 12:00:" + std::to_string(static_cast<int>(s.sim.now())));

  // ESC, Ctrl+U: the idle figures in 1/256 s, and the note in place of the date.
  s.tap(kEscape);
  s.tap(kCtrlU);
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:   512.0u");
  EXPECT_EQ(statsRow(s, 22), "-Timer  :  2560.0u");
  EXPECT_EQ(statsRow(s, 24), "Times<1h in 1/256s");
  EXPECT_EQ(s.presetAt(0, 24, 23), kContrast);
  s.runFor(1);
  EXPECT_EQ(statsRow(s, 24), "Times<1h in 1/256s") << "the date stays away";

  // And back: seconds again, and the date returns on the next pass.
  s.tap(kEscape);
  s.tap(kCtrlU);
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:  2.0000s");
  EXPECT_EQ(statsRow(s, 22), "-Timer  : 10.0000s");
  EXPECT_EQ(statsRow(s, 24), "Date    : 23/12-26");
  EXPECT_EQ(s.presetAt(0, 24, 23), kLabel);
}

// Fine units during a run: the running timer and the time per bar switch units at once.
TEST(StatisticsBox, FineUnitsDuringARun) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  s.tap(' ', 0);
  s.runFor(4.2);
  s.tap(kEscape);
  s.tap(kCtrlU);
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:   512.0u");
  EXPECT_EQ(s.textAt(0, 22, 40, 1), "u");
  EXPECT_EQ(statsRow(s, 24), "Times<1h in 1/256s");
  s.runFor(2);
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:   512.0u");
  EXPECT_EQ(s.textAt(0, 22, 40, 1), "u");
}

// Midnight while a run goes on: the run timer and the bar measurement carry on across it
// without a jump, the time of day starts from 00:00:00 and the date line shows the new day.
TEST(StatisticsBox, MidnightDuringARun) {
  const LocalTime beforeMidnight{86390.0, 2026, 12, 23, 23, 59, 50};
  Session s(AdapterKind::Pages40, 'C', beforeMidnight);
  s.enter("4 4 4 4");
  s.runFor(0.2);
  s.tap(' ', 0);
  const double tapped = s.sim.now();
  s.runFor(0.1);
  const double firstNote = firstOnsetAfter(s, tapped);
  const double midnight = 10.0;  // virtual time of midnight
  ASSERT_LT(firstNote + 4, midnight);

  // Every pass: the timer shown never steps back and never leaps.
  double lastShown = -1;
  double largestStep = 0;
  std::vector<BarRecord> bars;
  float lastBar = s.ctx.engine.barNumber;
  while (s.sim.now() < midnight + 8.5) {
    mainLoopPass(s.ctx);
    const double shown = secondsShown(valueOf(s, 22));
    if (lastShown >= 0) largestStep = std::max(largestStep, std::fabs(shown - lastShown));
    lastShown = shown;
    if (s.ctx.engine.barNumber != lastBar) {
      lastBar = s.ctx.engine.barNumber;
      bars.push_back({lastBar, s.ctx.stats.lastBarSeconds, s.ctx.stats.actualTempo,
                      s.ctx.stats.averageTempo, s.ctx.stats.clockNow});
    }
  }
  EXPECT_LT(largestStep, kTimerRedraw + 0.05) << "the run timer jumped";
  // Before midnight the readings step by 1/128 s; the timer is as exact as that.
  const double step = clockStep(86399.0f);
  EXPECT_NEAR(lastShown, s.sim.now() - firstNote, step + 0.002 + kTimerRedraw);
  ASSERT_GE(bars.size(), 8u);
  for (const BarRecord& b : bars) {
    if (b.barNumber < 2) continue;
    EXPECT_NEAR(b.lastBarSeconds, 2.0, step + 3 * kFrame) << "bar " << b.barNumber;
  }
  EXPECT_EQ(s.ctx.engine.barNumber, 10);
  EXPECT_NEAR(s.ctx.stats.averageTempo, 120, 120 * (step + 3 * kFrame) / 18);
  EXPECT_EQ(s.textAt(0, 19, 23, 9), "-Actual :");
  EXPECT_EQ(statsRow(s, 23),
            "Time    : 00:00:0" + std::to_string(static_cast<int>(s.sim.now() - midnight)));
  EXPECT_EQ(statsRow(s, 24), "Date    : 24/12-26");
}

// Midnight while idle changes only the date line; the next run times from its own start.
TEST(StatisticsBox, MidnightWhileIdleOnlyRedrawsTheDate) {
  const LocalTime beforeMidnight{86398.0, 2026, 12, 23, 23, 59, 58};
  Session s(AdapterKind::Pages40, 'C', beforeMidnight);
  s.enter("4 4 4 4");
  s.runFor(0.01);
  EXPECT_EQ(statsRow(s, 24), "Date    : 23/12-26");
  s.runUntil(2.5);
  EXPECT_EQ(statsRow(s, 24), "Date    : 24/12-26");
  s.tap(' ', 0);
  const double tapped = s.sim.now();
  s.runFor(4.5);
  const double firstNote = firstOnsetAfter(s, tapped);
  EXPECT_EQ(statsRow(s, 19), "-Actual : 120.00  ");
  EXPECT_NEAR(secondsShown(valueOf(s, 22)), s.sim.now() - firstNote, 0.005 + kTimerRedraw);
}

// A step of the system clock during a run: the run timer, the bar times and the tempo
// figures go on with the steady clock; the time line shows the stepped clock; the date line
// changes only when the local date really moves on.
struct ClockStepCase {
  const char* name;
  LocalTime start;
  double step;  // seconds, at virtual time 10
  const char* timeShownAt20;
  const char* dateShownAt20;
};

void PrintTo(const ClockStepCase& c, std::ostream* out) {
  *out << c.name;
}

class ClockStep : public ::testing::TestWithParam<ClockStepCase> {};

TEST_P(ClockStep, DurationsFollowTheSteadyClock) {
  const ClockStepCase& c = GetParam();
  Session s(AdapterKind::Pages40, 'C', c.start);
  s.enter("4 4 4 4");
  s.runFor(0.2);
  s.tap(' ', 0);
  const double tapped = s.sim.now();
  s.runFor(0.1);
  const double firstNote = firstOnsetAfter(s, tapped);

  double lastShown = -1;
  double largestStep = 0;
  std::vector<BarRecord> bars;
  float lastBar = s.ctx.engine.barNumber;
  bool stepped = false;
  while (s.sim.now() < 20.5) {
    if (!stepped && s.sim.now() >= 10.0) {
      s.sim.stepWallClock(c.step);
      stepped = true;
    }
    mainLoopPass(s.ctx);
    const double shown = secondsShown(valueOf(s, 22));
    if (lastShown >= 0) largestStep = std::max(largestStep, std::fabs(shown - lastShown));
    lastShown = shown;
    if (s.ctx.engine.barNumber != lastBar) {
      lastBar = s.ctx.engine.barNumber;
      bars.push_back({lastBar, s.ctx.stats.lastBarSeconds, s.ctx.stats.actualTempo,
                      s.ctx.stats.averageTempo, s.ctx.stats.clockNow});
    }
  }
  const double step = clockStep(86399.0f);
  EXPECT_LT(largestStep, kTimerRedraw + 0.05) << "the run timer jumped";
  EXPECT_NEAR(lastShown, s.sim.now() - firstNote, step + 0.002 + kTimerRedraw);
  ASSERT_GE(bars.size(), 8u);
  for (const BarRecord& b : bars) {
    if (b.barNumber < 2) continue;
    EXPECT_NEAR(b.lastBarSeconds, 2.0, step + 3 * kFrame) << "bar " << b.barNumber;
  }
  EXPECT_NEAR(s.ctx.stats.averageTempo, 120, 0.5);
  EXPECT_EQ(statsRow(s, 19), "-Actual : 120.00  ");
  EXPECT_EQ(statsRow(s, 21), "Time/Bar:  2.0000s");
  EXPECT_EQ(statsRow(s, 23), std::string("Time    : ") + c.timeShownAt20);
  EXPECT_EQ(statsRow(s, 24), std::string("Date    : ") + c.dateShownAt20);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockStep,
    ::testing::Values(
        ClockStepCase{"BackTwoMinutes", host::kDefaultStart, -120, "11:58:20", "23/12-26"},
        ClockStepCase{"ForwardAnHour", host::kDefaultStart, 3600, "13:00:20", "23/12-26"},
        // Forward by days (a resume after a long suspend, a first synchronisation): the
        // date line follows the clock, the durations the steady clock.
        ClockStepCase{"ForwardTwoDays", host::kDefaultStart, 2 * 86400, "12:00:20", "25/12-26"},
        ClockStepCase{"ForwardFortyDays", host::kDefaultStart, 40 * 86400, "12:00:20", "01/02-27"},
        ClockStepCase{"BackThirtyDays", host::kDefaultStart, -30 * 86400, "12:00:20", "23/12-26"},
        // Forward across midnight: the date has moved on, so that is a midnight.
        ClockStepCase{"ForwardPastMidnight",
                      {84600.0, 2026, 12, 23, 23, 30, 0},
                      3600,
                      "00:30:20",
                      "24/12-26"},
        // Back across midnight: the date went back, which no midnight does.
        ClockStepCase{
            "BackPastMidnight", {86395.0, 2026, 12, 23, 23, 59, 55}, -60, "23:59:15", "24/12-26"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rhythmate::testing
