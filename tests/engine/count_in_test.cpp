// The count-in: bars of the run's rhythm before its first bar, on the same grid, accented on
// their downbeat only; the statistics start with the first bar, and SPACE in the count-in
// cancels the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/state_queries.h"
#include "engine/run_states.h"
#include "frame/main_loop.h"
#include "platform/key_characters.h"
#include "platform/scan_codes.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

constexpr double kNoon = 12 * 3600.0;  // the simulated local time starts at noon
constexpr std::int64_t kRate = 48000;

// A session with a rhythm accepted and the count-in the program was started with.
struct CountInSession {
  CountInSession(const char* rhythm, int tempo, int countIn, bool accents = true) {
    s.accept(rhythm, tempo, accents);
    s.ctx.engine.countInBars = countIn;
  }
  EngineSession s;
};

// Note and pause starts from the first one at or after `fromFrame`, in frames from it.
std::vector<std::int64_t> onsetsFrom(const EngineSession& s, std::uint64_t fromFrame) {
  std::vector<std::int64_t> frames;
  std::int64_t first = -1;
  for (const NoteOnset& onset : s.sim.onsets()) {
    if (onset.frame < fromFrame) continue;
    if (first < 0) first = static_cast<std::int64_t>(onset.frame);
    frames.push_back(static_cast<std::int64_t>(onset.frame) - first);
  }
  return frames;
}

struct GridCase {
  const char* name;
  const char* rhythm;
  int tempo;
  int countIn;
  std::int64_t barFrames;  // at 48 kHz; whole, so that bars shift the grid exactly
  bool trap = false;       // bar starts caught by the low-queue handler
  const char* keys = "";   // before SPACE
};

class CountInGrid : public ::testing::TestWithParam<GridCase> {};

// The onsets of a run, in frames from its first note, for `seconds` after SPACE; the keys
// are pressed before it.
std::vector<std::int64_t> runOnsets(const GridCase& c, int countIn, double seconds,
                                    const char* keys) {
  CountInSession run(c.rhythm, c.tempo, countIn);
  EngineSession& s = run.s;
  if (c.trap) {
    s.command(kEscape);
    s.command(kCtrlP);
    EXPECT_TRUE(s.ctx.engine.trapMode);
  }
  for (const char* key = keys; *key != 0; ++key) s.command(*key);
  const std::uint64_t spaceFrame = s.sim.framesRendered();
  s.command(' ');
  s.runFor(seconds);
  return onsetsFrom(s, spaceFrame);
}

TEST_P(CountInGrid, TheRunFollowsTheCountInWithoutASeam) {
  const GridCase& c = GetParam();
  const double bar = static_cast<double>(c.barFrames) / kRate;
  const double played = c.countIn * bar + 3 * bar;  // the run without a count-in is longer
  const std::vector<std::int64_t> plain = runOnsets(c, 0, played, c.keys);
  const std::vector<std::int64_t> counted =
      runOnsets(c, c.countIn, played + c.countIn * bar, c.keys);
  // The count-in's grid: the first bars of a run at the set tempo.
  const std::vector<std::int64_t> steady = runOnsets(c, 0, played, "");

  // Frame for frame: the count-in's notes lie where a steady run's first bars lie, and the
  // run that follows is the plain run shifted by exactly the count-in's bars. The last bar
  // is left out: the sessions stop at different moments within it.
  const std::int64_t shift = c.countIn * c.barFrames;
  const auto compared = static_cast<std::int64_t>((played - bar) * kRate);
  std::vector<std::int64_t> expected;
  for (std::int64_t frame : steady) {
    if (frame < shift) expected.push_back(frame);
  }
  for (std::int64_t frame : plain) {
    if (frame < compared) expected.push_back(frame + shift);
  }
  std::vector<std::int64_t> actual;
  for (std::int64_t frame : counted) {
    if (frame < compared + shift) actual.push_back(frame);
  }
  ASSERT_GT(expected.size(), 20u);
  EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CountInGrid,
    ::testing::Values(GridCase{"OneBarOfFourCrotchets", "4 4 4 4", 120, 1, 96000},
                      GridCase{"FourBarsOfThreeBeats", "-4 4 6", 90, 4, 112000},
                      GridCase{"TrapMode", "3 3 2", 150, 2, 38400, true},
                      // 70 sixteenths: a further whole rest, queued as a chunk of its own.
                      GridCase{"WholeRestChunks", "-70 2", 240, 1, 216000},
                      // The change steps from the first bar's first beat on, as without a
                      // count-in; the count-in keeps the set tempo.
                      GridCase{"AccelerandoStartedBeforeTheRun", "4 4 4 4", 120, 2, 96000, false,
                               "5>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames where a tone begins: a sample that sounds after silence.
std::vector<std::int64_t> toneOnsets(const std::vector<float>& samples) {
  std::vector<std::int64_t> onsets;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0 && (i == 0 || samples[i - 1] == 0)) {
      onsets.push_back(static_cast<std::int64_t>(i));
    }
  }
  return onsets;
}

struct AccentCase {
  const char* name;
  bool accents;
  std::vector<int> tonesPerBeat;  // of the count-in bar, then of the first two bars
};

class CountInAccent : public ::testing::TestWithParam<AccentCase> {};

TEST_P(CountInAccent, OnlyTheCountInsDownbeatIsAccented) {
  const AccentCase& c = GetParam();
  // Beats of a crotchet at 120: 24000 frames each; an accent is four tones, a click one.
  CountInSession run("4 -4 4 -4", 120, 1, c.accents);
  EngineSession& s = run.s;
  std::vector<float> samples;
  s.sim.setSampleTap([&samples](const float* block, std::size_t frames) {
    samples.insert(samples.end(), block, block + frames);
  });
  s.command(' ');
  s.runFor(6.2);  // the count-in bar and two bars
  s.sim.setSampleTap({});

  const std::vector<std::int64_t> tones = toneOnsets(samples);
  ASSERT_FALSE(tones.empty());
  const std::int64_t first = tones.front();
  std::vector<int> perBeat(c.tonesPerBeat.size(), 0);
  for (std::int64_t tone : tones) {
    const std::int64_t beat = (tone - first) / 24000;
    if (beat < static_cast<std::int64_t>(perBeat.size())) ++perBeat[beat];
  }
  EXPECT_EQ(perBeat, c.tonesPerBeat);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, CountInAccent,
    ::testing::Values(AccentCase{"AccentsOn", true, {4, 1, 1, 1, 4, 4, 1, 4, 4, 4, 1, 4}},
                      // The count-in's downbeat is its own: it marks the bar to count.
                      AccentCase{"AccentsOff", false, {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountIn, ThePagesShowTheCountInsAccentAsItSounds) {
  // The small pendulum is yellow on an accented beat. With the accents off the count-in's
  // downbeat is still accented, and the first bar's downbeat no longer is.
  for (const bool accents : {true, false}) {
    SCOPED_TRACE(accents ? "accents on" : "accents off");
    CountInSession run("4 -4 4 4", 120, 1, accents);
    EngineSession& s = run.s;
    s.command(' ');
    std::vector<bool> yellow;  // per beat shown: the count-in's four, then bar 1's
    bool shownSide = s.ctx.engine.pendulumRight;  // flipped by every beat step
    const double limit = s.sim.now() + 3.9;
    while (s.sim.now() < limit) {
      mainLoopPass(s.ctx);
      if (s.ctx.engine.beatDisplayDue || s.ctx.engine.pendulumRight == shownSide) continue;
      shownSide = s.ctx.engine.pendulumRight;
      yellow.push_back(s.foregroundAt(0, 22, 14) == 14);
    }
    const std::vector<bool> expected = {true, false, false, false, accents, accents, false, false};
    EXPECT_EQ(yellow, expected);
  }
}

TEST(CountIn, TheStatisticsStartWithTheFirstBar) {
  CountInSession run("4 4 4 4", 120, 2);
  EngineSession& s = run.s;
  const std::string barLineBefore = s.textAt(0, 16, 23, 18);
  const std::string timerBefore = s.textAt(0, 22, 32, 9);
  const std::uint64_t spaceFrame = s.sim.framesRendered();
  s.command(' ');
  EXPECT_TRUE(s.ctx.engine.countingIn);
  // The panel says that the run counts in, and that SPACE now cancels it.
  EXPECT_EQ(s.textAt(0, 11, 14, 8), "──Run   ");
  EXPECT_EQ(s.textAt(0, 12, 14, 8), "count-in");
  EXPECT_EQ(s.textAt(0, 11, 1, 12), "SPACE:cancel");
  EXPECT_EQ(s.textAt(0, 12, 1, 12), " immediately");

  // All through the count-in nothing is counted, measured or timed.
  std::vector<float> barNumbers;
  s.runWatchingBars(3.4, [&] { barNumbers.push_back(s.ctx.engine.barNumber); });
  EXPECT_TRUE(barNumbers.empty());
  EXPECT_EQ(s.ctx.engine.barNumber, 0);
  EXPECT_EQ(s.ctx.engine.barsQueued, 0);
  EXPECT_EQ(s.ctx.engine.currentBeat, 3);  // the count-in's beats are shown as they sound
  EXPECT_EQ(s.textAt(0, 16, 23, 18), barLineBefore);
  EXPECT_EQ(s.textAt(0, 22, 32, 9), timerBefore);
  EXPECT_EQ(s.textAt(0, 12, 14, 8), "count-in");
  // Nor after a visit to another page, as the Main page's fields are drawn afresh.
  s.commandExtended(scan::F2);
  s.commandExtended(scan::F10);
  EXPECT_EQ(s.textAt(0, 16, 23, 18), barLineBefore);
  EXPECT_EQ(s.textAt(0, 22, 32, 9), timerBefore);

  // The first bar begins four seconds after the first note, and the timing with it.
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 1; }, 1.0));
  std::uint64_t firstNote = 0;
  for (const NoteOnset& onset : s.sim.onsets()) {
    if (onset.frame >= spaceFrame) {
      firstNote = onset.frame;
      break;
    }
  }
  const double barOne = static_cast<double>(firstNote) / kRate + 4.0;
  EXPECT_FALSE(s.ctx.engine.countingIn);
  EXPECT_NEAR(s.ctx.stats.runStart, kNoon + barOne, 0.01);
  EXPECT_EQ(s.ctx.stats.elapsedAtBarStart, 0);
  s.runFor(0.1);
  EXPECT_EQ(s.textAt(0, 12, 14, 8), std::string(8, ' '));
  EXPECT_EQ(s.textAt(0, 11, 1, 12), "SPACE: pause");
  EXPECT_EQ(s.textAt(0, 16, 23, 14), "Bar │Bts:    1");

  // Bar 2 measures bar 1 alone: two seconds at the set tempo.
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 2; }, 2.5));
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 2.0, 0.01);
  EXPECT_NEAR(s.ctx.stats.actualTempo, 120, 0.5);
  EXPECT_NEAR(s.ctx.stats.averageTempo, 120, 0.5);
  s.runFor(0.1);
  EXPECT_EQ(s.textAt(0, 16, 23, 14), "Bar │Bts:    2");
  EXPECT_NE(s.textAt(0, 22, 32, 9), timerBefore);
}

struct CancelCase {
  const char* name;
  std::string keys;
  int repeat = 1;
};

class CountInCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CountInCancel, StopsTheRunAtOnce) {
  CountInSession run("4 4 4 4", 120, 2);
  EngineSession& s = run.s;
  s.command(' ');
  s.runFor(2.7);  // in the count-in's second bar
  ASSERT_TRUE(s.ctx.engine.countingIn);
  for (char key : GetParam().keys) s.command(key, GetParam().repeat);

  EXPECT_EQ(s.ctx.engine.runState, RunState::Cancel);
  EXPECT_FALSE(s.ctx.engine.countingIn);
  EXPECT_EQ(s.queued(), 0);
  EXPECT_EQ(s.ctx.engine.barNumber, 0);
  EXPECT_EQ(s.textAt(0, 11, 14, 8), "─Cancel ");
  EXPECT_EQ(s.textAt(0, 12, 14, 8), std::string(8, ' '));
  EXPECT_EQ(s.textAt(2, 2, 32, 9), "Cancelled");
  const std::uint64_t cancelledAt = s.sim.framesRendered();
  s.runFor(3.0);
  EXPECT_TRUE(onsetsFrom(s, cancelledAt).empty());

  // The next run counts in again.
  s.command(' ');
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_TRUE(s.ctx.engine.countingIn);
  EXPECT_EQ(s.textAt(0, 12, 14, 8), "count-in");
}

INSTANTIATE_TEST_SUITE_P(Keys, CountInCancel,
                         ::testing::Values(CancelCase{"Space", " "},
                                           // The SPACEs after the cancel start no new run.
                                           CancelCase{"SpaceHeldThrice", " ", 3},
                                           CancelCase{"CtrlC", std::string(1, kCtrlC)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CountIn, OnceTheFirstBarHasBegunSpaceFinishesAsUsual) {
  CountInSession run("4 4 4 4", 120, 1);
  EngineSession& s = run.s;
  s.command(' ');
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 1; }, 2.5));
  s.runFor(0.5);
  s.command(' ');
  EXPECT_EQ(s.ctx.engine.runState, RunState::Finish);
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.runState == RunState::Pause; }, 3.0));
  EXPECT_EQ(s.ctx.engine.barNumber, 1);  // the count-in is no bar of the run
}

}  // namespace
}  // namespace rhythmate::testing
