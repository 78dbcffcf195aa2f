// Whole sessions on the simulated host: a rhythm played from the Main page with SPACE, and
// what the user sees and hears as it starts, counts its bars, finishes, resets and cancels;
// a tempo key while it plays; a note queue that falls behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/presets.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// Virtual seconds of the note starts at or after a moment.
std::vector<double> onsetsFrom(const Session& s, double from) {
  std::vector<double> times;
  for (const NoteOnset& onset : s.sim.onsets()) {
    const double t = static_cast<double>(onset.frame) / s.sim.sampleRate();
    if (t >= from - 1e-9) times.push_back(t);
  }
  return times;
}

bool rowHas(const Session& s, int row, const std::string& text) {
  return s.rowText(0, row).find(text) != std::string::npos;
}

// Passes until the condition holds or the virtual time limit passes.
template <typename Condition>
bool runUntilTrue(Session& s, Condition done, double limitSeconds) {
  const double limit = s.sim.now() + limitSeconds;
  while (!done() && s.sim.now() < limit) s.runFor(0.001);
  return done();
}

// "4 4 4 4" at 120: beats of half a second, bars of two seconds, four clicks and a rest each.
constexpr double kBar = 2.0;
constexpr int kNotesPerBeat = 5;

// When SPACE started the run and when its first downbeat sounded.
struct RunStart {
  double pressed;
  double downbeat;
};

// Enters "4 4 4 4" at 120, lets the page settle and starts the run with SPACE.
RunStart startRun(Session& s) {
  s.enter("4 4 4 4", "120");
  s.runFor(0.2);
  const double pressed = s.sim.now();
  s.tap(' ');
  const std::vector<double> first = onsetsFrom(s, pressed);
  EXPECT_FALSE(first.empty()) << "no beat sounded after SPACE";
  return {pressed, first.empty() ? pressed : first.front()};
}

TEST(SessionRun, StartSeveralBarsAndFinishAtTheBarEnd) {
  Session s;
  const auto [start, downbeat1] = startRun(s);
  EXPECT_TRUE(rowHas(s, 11, "SPACE: pause"));
  EXPECT_TRUE(rowHas(s, 11, "Run"));
  // Beat 1 sounds at once.
  EXPECT_LT(downbeat1 - start, 0.01);

  s.runUntil(downbeat1 + 2 * kBar + 0.3);  // in bar 3
  EXPECT_EQ(s.ctx.engine.barNumber, 3);
  EXPECT_TRUE(rowHas(s, 16, "Bar │Bts:    3│"));
  EXPECT_EQ(s.textAt(0, 19, 23, 16), "-Actual : 120.00");

  s.tap(' ');
  EXPECT_EQ(s.ctx.engine.runState, RunState::Finish);
  EXPECT_TRUE(rowHas(s, 11, "Finish"));
  EXPECT_TRUE(rowHas(s, 12, "this bar"));
  // Bar 3 plays to its end, the downbeat of bar 4 closes the run.
  ASSERT_TRUE(runUntilTrue(
      s, [&] { return s.ctx.engine.runState == RunState::Pause; }, 3.0));
  // The pass that pauses waits until the clicks of the downbeat have sounded, then silences
  // the rest of that beat.
  const double downbeat4 = downbeat1 + 3 * kBar;
  const double clicksSounded = downbeat4 + 0.125;
  EXPECT_NEAR(s.sim.now(), clicksSounded, 0.002);
  s.runFor(2.0);

  EXPECT_EQ(s.ctx.engine.barNumber, 3);
  EXPECT_TRUE(rowHas(s, 16, "Bars│Bts:    3│"));
  EXPECT_TRUE(rowHas(s, 11, "Pause"));
  EXPECT_EQ(s.textAt(2, 2, 32, 9), "  Pause  ");
  // Every beat of bars 1 to 3 sounded, then the clicks of the final downbeat; the rest that
  // began as the speaker was silenced is the last note.
  const std::vector<double> played = onsetsFrom(s, start);
  ASSERT_EQ(played.size(), static_cast<std::size_t>(13 * kNotesPerBeat));
  for (int click = 0; click < 4; ++click) {
    EXPECT_NEAR(played[12 * kNotesPerBeat + click] - downbeat4, click * 0.125 / 4, 1e-4);
  }
  EXPECT_NEAR(played.back(), clicksSounded, 1e-4);
  EXPECT_EQ(s.pc.music().queuedNotes(), 0);
}

TEST(SessionRun, ResetTakesEffectAtTheNextBarStartAndCountsFromBarOne) {
  Session s;
  const auto [start, downbeat1] = startRun(s);
  s.runUntil(downbeat1 + kBar + 0.6);  // in bar 2
  s.tap(' ');
  s.tap(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Reset);
  EXPECT_TRUE(rowHas(s, 11, "Reset"));
  EXPECT_TRUE(rowHas(s, 12, "next bar"));
  EXPECT_TRUE(rowHas(s, 16, "Bar │Bts:    2│"));

  const double downbeat3 = downbeat1 + 2 * kBar;
  s.runUntil(downbeat3 - 0.01);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Reset);  // the bar plays to its end
  s.runUntil(downbeat3 + 0.3);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_TRUE(rowHas(s, 11, "Run"));
  EXPECT_TRUE(rowHas(s, 16, "Bar │Bts:    1│"));
  // The timer restarted at that bar start.
  EXPECT_EQ(s.textAt(0, 22, 23, 9), "-Timer  :");
  EXPECT_NEAR(std::stod(s.textAt(0, 22, 33, 7)), 0.3, 0.01 + 1 / 8.0);  // drawn 8 times a second

  s.runUntil(downbeat3 + kBar + 0.3);
  EXPECT_TRUE(rowHas(s, 16, "Bar │Bts:    2│"));
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, kBar, 0.01);
  // The beats never stopped: one every half second from the start.
  const std::vector<double> played = onsetsFrom(s, start);
  for (int beat = 0; beat < 8; ++beat) {
    EXPECT_NEAR(played[beat * kNotesPerBeat] - downbeat1, beat * 0.5, 1e-4) << "beat " << beat;
  }
}

TEST(SessionRun, CancelStopsTheSoundAtOnceAndSpaceStartsAFreshRun) {
  Session s;
  startRun(s);
  s.runFor(2.8);  // in bar 2
  s.tap(' ');
  s.tap(' ');
  s.press(' ');
  s.pc.checkPoint();
  s.runFor(0.001);
  ASSERT_EQ(s.ctx.engine.runState, RunState::Cancel);
  const double cancelled = s.sim.now();
  EXPECT_EQ(s.pc.music().queuedNotes(), 0);
  s.runFor(1.0);
  EXPECT_TRUE(onsetsFrom(s, cancelled + 0.001).empty());
  EXPECT_TRUE(rowHas(s, 11, "Cancel"));
  EXPECT_EQ(s.textAt(2, 2, 32, 9), "Cancelled");

  const double restart = s.sim.now();
  s.tap(' ');
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_EQ(s.ctx.engine.barNumber, 1);
  EXPECT_LT(onsetsFrom(s, restart).front() - restart, 0.01);
  s.runFor(kBar + 0.3);
  EXPECT_EQ(s.ctx.engine.barNumber, 2);
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, kBar, 0.01);
}

TEST(SessionRun, ATempoKeyWhileRunningReachesTheSoundWithTheNextQueuedBeat) {
  Session s;
  const auto [start, downbeat1] = startRun(s);
  s.runUntil(downbeat1 + 1.2);  // beat 3 sounds, beat 4 is queued
  for (int press = 0; press < 6; ++press) s.pressExtended(scan::Right);
  s.runFor(3.0);
  EXPECT_EQ(s.ctx.tempo.tempo, 126);
  const std::vector<double> played = onsetsFrom(s, start);
  auto beatStart = [&](int beat) { return played[beat * kNotesPerBeat]; };
  // Beats 1 to 4 at 120, from beat 5 at 126: 60 / 126 seconds a crotchet.
  EXPECT_NEAR(beatStart(4) - beatStart(3), 0.5, 1e-4);
  EXPECT_NEAR(beatStart(5) - beatStart(4), 60.0 / 126, 1e-4);
  EXPECT_NEAR(beatStart(8) - beatStart(5), 3 * 60.0 / 126, 1e-4);
}

TEST(SessionRun, ABeatQueuedLateIsReportedAndThePlayGoesOn) {
  Session s;
  const double downbeat1 = startRun(s).downbeat;
  // The processor is away for a second around the downbeat of bar 3: the queue runs dry.
  const double away = downbeat1 + 2 * kBar - 0.3;
  s.runUntil(away);
  s.sim.setPassCost(1.0);
  s.runFor(0.5);
  s.sim.setPassCost(0);
  // The late bar start is caught at the next hand-over and reported on the message line.
  ASSERT_TRUE(runUntilTrue(
      s, [&] { return s.ctx.frame.message.shownKey == "ErrorTiming"; }, 2.0));
  EXPECT_EQ(s.textAt(0, 25, 1, 40), "  Missed timing moment of start of bar. ");
  EXPECT_EQ(s.presetAt(0, 25, 3), kAlert);
  EXPECT_EQ(s.ctx.engine.barNumber, 3);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);

  // The run goes on: bars keep coming at their length, and the alert fades.
  const float barAfter = s.ctx.engine.barNumber;
  s.runFor(3 * kBar + 0.3);
  EXPECT_EQ(s.ctx.engine.barNumber, barAfter + 3);
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, kBar, 0.01);
  EXPECT_EQ(s.ctx.stats.missedTimingAge, 0);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorTiming");
}

}  // namespace
}  // namespace rhythmate::testing
