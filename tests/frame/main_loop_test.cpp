// The main-loop pass on the simulated host: a waiting key comes before the display work of
// its pass, an idle program sleeps instead of spinning and wakes for a key, and a running
// one wakes for every note that begins, so each beat is taken the moment it sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "support/bounded_wait.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// Passes until the condition holds or the virtual time limit passes.
template <typename Condition>
bool passUntil(Session& s, Condition done, double seconds = 5.0) {
  const double limit = s.sim.now() + seconds;
  while (!done() && s.sim.now() < limit) mainLoopPass(s.ctx);
  return done();
}

TEST(MainLoop, AWaitingKeyHoldsBackTheDisplayWorkOfItsPassAndIsDispatchedAtItsEnd) {
  Session s;
  s.enter("4 4 4 4", "120");
  s.tap(' ', 0.01);
  // The downbeat of bar 2 is queued and awaited.
  ASSERT_TRUE(passUntil(s, [&] {
    return s.ctx.engine.barStartArmed && !s.ctx.engine.beatDisplayDue && !s.ctx.engine.barStarted;
  }));
  ASSERT_EQ(s.ctx.engine.barNumber, 1);
  // It begins before the next pass; a key arrives at the same moment.
  ASSERT_TRUE(advanceUntil(s.sim, "the downbeat of bar 2 to begin", 3, 0.0005, [&] {
    return s.pc.music().queuedNotes() < s.ctx.engine.queueThreshold;
  }));
  s.press('s');
  s.pc.checkPoint();
  const float idleBefore = s.ctx.load.idlePasses;
  const std::string barLine = s.rowText(0, 16);

  mainLoopPass(s.ctx);

  // The bar start and the beat were taken, but neither was shown: the key came first.
  EXPECT_EQ(s.ctx.engine.barNumber, 2);
  EXPECT_EQ(s.ctx.engine.currentBeat, 1);
  EXPECT_TRUE(s.ctx.engine.beatDisplayDue);
  EXPECT_TRUE(s.ctx.engine.barStarted);
  EXPECT_EQ(s.ctx.load.idlePasses, idleBefore);
  EXPECT_EQ(s.rowText(0, 16), barLine);
  EXPECT_FALSE(s.ctx.engine.soundOn);
  EXPECT_TRUE(s.ctx.frame.keys.pendingKey.empty());

  // The next pass, with no key, shows them.
  mainLoopPass(s.ctx);
  EXPECT_FALSE(s.ctx.engine.beatDisplayDue);
  EXPECT_FALSE(s.ctx.engine.barStarted);
  EXPECT_NE(s.rowText(0, 16), barLine);
}

TEST(MainLoop, WhileIdleAPassSleepsUntilTheNextVisibleChangeAndWakesAtOnceForAKey) {
  Session s;
  s.enter("4 4 4 4", "120");
  s.runFor(0.2);
  // On the stopped Main page only the activity indicator (every 1/8 s on the clock) and the
  // time of day change: each pass wakes just after one of those moments.
  const double start = s.sim.now();
  int passes = 0;
  while (s.sim.now() < start + 2.0) {
    mainLoopPass(s.ctx);
    ++passes;
    const double clock = s.pc.clock().clockSeconds();
    const double sinceEighth = clock - std::floor(clock * 8) / 8;
    EXPECT_LT(sinceEighth, 0.005) << "woke at " << s.sim.now();
  }
  EXPECT_GE(passes, 16);
  EXPECT_LE(passes, 17);
  EXPECT_EQ(s.pc.music().queuedNotes(), 0);
  EXPECT_EQ(s.ctx.engine.barsQueued, 0);
  EXPECT_EQ(s.ctx.load.idlePasses, 0);

  const double arrival = s.sim.now() + 0.0004;
  s.sim.scriptKey(arrival, host::SimulatedHost::keyFor('s'));
  mainLoopPass(s.ctx);  // woken by the key
  EXPECT_DOUBLE_EQ(s.sim.now(), arrival);
  mainLoopPass(s.ctx);  // takes and dispatches it without waiting
  EXPECT_DOUBLE_EQ(s.sim.now(), arrival);
  EXPECT_FALSE(s.ctx.engine.soundOn);
}

// Trace times in microseconds of the events with this name.
std::vector<long> traceTimes(const Session& s, const std::string& name) {
  std::vector<long> times;
  for (const std::string& line : s.sim.traceLines()) {
    if (line.find('\t' + name + '\t') != std::string::npos)
      times.push_back(std::atol(line.c_str()));
  }
  return times;
}

class BeatWake : public ::testing::TestWithParam<bool> {};

// Sleeping through the spare time of a beat must not delay the beat: the pass that follows a
// note start takes the beat at once, with the bar start polled or caught by the handler.
TEST_P(BeatWake, EachBeatIsTakenAsItsFirstNoteBegins) {
  Session s;
  s.enter("4 4 6", "97");
  if (GetParam()) {
    s.tap('\x1b');
    s.tap('\x10');
    ASSERT_TRUE(s.ctx.engine.trapMode);
  }
  s.tap(' ', 0.01);
  s.runFor(7.0);
  ASSERT_GT(s.ctx.load.idlePasses, 0);
  const std::vector<long> steps = traceTimes(s, "beat-step");
  const std::vector<long> starts = traceTimes(s, "note-start");
  ASSERT_GE(steps.size(), 9u);
  // The first beat of a run counts as begun when it is queued; every later one follows a note.
  for (std::size_t i = 1; i < steps.size(); ++i) {
    long latest = -1;
    for (long start : starts) {
      if (start <= steps[i]) latest = start;
    }
    ASSERT_GE(latest, 0);
    EXPECT_LE(steps[i] - latest, 50) << "beat step " << i << " at " << steps[i] << " us";
  }
}

INSTANTIATE_TEST_SUITE_P(BarStarts, BeatWake, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Trapped" : "Polled"; });

}  // namespace
}  // namespace rhythmate::testing
