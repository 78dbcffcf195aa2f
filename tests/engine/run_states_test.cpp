#include "engine/run_states.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/state_queries.h"
#include "frame/main_loop.h"
#include "main_pages/main_page_due.h"
#include "platform/key_characters.h"
#include "support/bounded_wait.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

constexpr double kNoon = 12 * 3600.0;  // the simulated local time starts at noon

// Onsets of one beat of "4": four click notes, then the dotted eighth rest.
constexpr int kNotesPerFourBeat = 5;
// At 120 quarters a minute a quarter lasts 0.5 s and a sixteenth a fourth of that, so a beat of
// "4" takes 0.5 s and a bar of "4 4 4 4" takes 2 s.
constexpr double kSixteenth = 0.125;  // seconds at tempo 120

// The start of the run's first note: the first onset at or after the moment given.
double firstOnsetFrom(const EngineSession& s, double from) {
  for (double t : s.onsetTimes()) {
    if (t >= from - 1e-9) return t;
  }
  // No onset is late enough. The callers use the result unchecked, so the run must have sounded
  // before they ask.
  return -1;
}

int onsetsFrom(const EngineSession& s, double from) {
  int count = 0;
  for (double t : s.onsetTimes()) count += t >= from - 1e-9;
  return count;
}

// Stepping from Cancel leads to Run, not to Pause: Pause is where a session begins and where a
// finished run ends, but no step in this sequence leads to it. No main loop pass runs between the
// steps, so no state changes by itself.
TEST(RunStates, SpaceStepsThroughTheFiveStates) {
  EngineSession s;
  s.accept("4 4 4 4");
  EXPECT_EQ(s.ctx.engine.runState, RunState::Pause);
  const std::vector<int> expected = {RunState::Run, RunState::Finish, RunState::Reset,
                                     RunState::Cancel, RunState::Run};
  for (int state : expected) {
    stepRunState(s.ctx);
    EXPECT_EQ(s.ctx.engine.runState, state);
  }
}

TEST(RunStates, ARunStartsWithBeatOneAtOnceAndTheThresholdOneAbove) {
  EngineSession s;
  s.accept("4 4 4 4");
  // Leftovers of an earlier run, planted so that the zeros below can only come from the start of
  // this one.
  s.ctx.stats.actualTempo = 117;
  s.ctx.stats.missedTimingAge = -1;
  s.command(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_EQ(s.ctx.stats.actualTempo, 0);
  EXPECT_EQ(s.ctx.stats.missedTimingAge, 0);
  EXPECT_EQ(s.textAt(2, 2, 27, 14), "     Beat:    ");

  queueNext(s.ctx);  // what the next pass does with the empty queue
  const EngineState& engine = s.ctx.engine;
  EXPECT_EQ(s.queued(), kNotesPerFourBeat);
  // The first note has not begun yet, but the beat is taken to sound at once.
  EXPECT_EQ(engine.queueThreshold, kNotesPerFourBeat + 1);
  // Five notes wait against a threshold of six, so the queue already counts as behind. With a
  // threshold of five that would happen only once the first note had left the queue.
  EXPECT_TRUE(queueBehind(s.ctx));
  EXPECT_EQ(engine.barNumber, 1);
  EXPECT_EQ(engine.barsQueued, 1);
  EXPECT_TRUE(engine.barStarted);
  EXPECT_FALSE(engine.barStartArmed);  // no bar start awaited in the first bar
  EXPECT_TRUE(engine.beatStepDue);
  EXPECT_EQ(engine.nextBeat, 2);
  // runStart is a time of day, while the simulated clock counts from its own zero, so noon has to
  // be added.
  EXPECT_NEAR(s.ctx.stats.runStart, kNoon + s.sim.now(), 0.01);
  EXPECT_EQ(s.ctx.stats.elapsedAtBarStart, 0);
}

TEST(RunStates, TheQueueStaysOneBeatAheadAndTheBeatsKeepExactTime) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(' ');
  const double start = s.sim.now();
  int beatsQueued = 0;
  int mostWaiting = 0;
  // Sixteen beats take 8 s; the extra 0.2 s lets the downbeat of bar 5 begin, which the bar number
  // at the end relies on.
  while (s.sim.now() < start + 8.2) {
    const int nextBefore = s.ctx.engine.nextBeat;
    mainLoopPass(s.ctx);
    mostWaiting = std::max(mostWaiting, s.queued());
    // A change of nextBeat marks a hand-over. That works here because the bar has more than one
    // beat.
    if (s.ctx.engine.nextBeat != nextBefore) {
      ++beatsQueued;
      // Handed over while the last note of the previous beat sounds: nothing else waits.
      const int firstBarExtra = beatsQueued == 1 ? 1 : 0;
      EXPECT_EQ(s.ctx.engine.queueThreshold, kNotesPerFourBeat + firstBarExtra)
          << "beat " << beatsQueued;
    }
  }
  EXPECT_LE(mostWaiting, kNotesPerFourBeat);
  EXPECT_GE(beatsQueued, 16);
  const std::vector<double> onsets = s.onsetTimes();
  const double first = firstOnsetFrom(s, start);
  // The list may hold onsets from before the run, so the beats are counted from the run's own
  // first note.
  int index = 0;
  while (onsets[index] < first) ++index;
  for (int beat = 0; beat < 16; ++beat) {
    // Times are taken from the first note and not from the previous beat, so small errors would
    // add up and show. Beat 16 is 75 notes on and due 7.5 s later, within about 21 microseconds.
    EXPECT_NEAR(onsets[index + beat * kNotesPerFourBeat] - first, beat * 4 * kSixteenth,
                1.0 / 48000)
        << "beat " << beat + 1;
  }
  EXPECT_EQ(s.ctx.engine.barNumber, 5);
}

TEST(RunStates, ABeatStepThatDidNotRunIsForcedLateAtTheNextHandOver) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(' ');
  queueNext(s.ctx);
  // No pass runs in between.
  ASSERT_TRUE(
      advanceUntil(s.sim, "the queue to run dry", 5, 0.001, [&] { return s.queued() == 0; }));
  s.ctx.load.loadMargin = 2;
  queueNext(s.ctx);
  EXPECT_TRUE(s.ctx.engine.beatStepLate);
  EXPECT_EQ(s.ctx.load.loadMargin, -1);
  EXPECT_EQ(s.ctx.engine.currentBeat, 1);  // the late step showed beat 1
  EXPECT_TRUE(s.ctx.engine.beatStepDue);   // and beat 2 now waits for its own
  EXPECT_EQ(s.ctx.engine.beatQueued, 2);
  EXPECT_EQ(s.ctx.engine.queueThreshold, kNotesPerFourBeat);
}

TEST(RunStates, FinishCountsTheBarsSoundsTheFinalDownbeatAndPauses) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(' ');
  const double start = s.sim.now();
  s.runUntil(start + 5.0);  // in bar 3
  ASSERT_EQ(s.ctx.engine.barNumber, 3);
  s.command(' ');
  EXPECT_EQ(s.ctx.engine.runState, RunState::Finish);
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.runState == RunState::Pause; }, 3.0));

  const double first = firstOnsetFrom(s, start);
  // Three bars of 16 sixteenths last 6 s. The key came at about 5 s, so the bar being played is
  // completed before the final downbeat.
  const double downbeat = first + 3 * 16 * kSixteenth;
  EXPECT_EQ(s.ctx.engine.barNumber, 3);  // bars 1 to 3 were played; bar 4 only began
  EXPECT_FALSE(s.ctx.engine.finishPending);
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 2.0, 0.01);
  EXPECT_EQ(s.queued(), 0);
  EXPECT_EQ(s.textAt(2, 2, 32, 9), "  Pause  ");

  // The four clicks of the final downbeat sounded; nothing of its second beat did.
  const std::vector<double> onsets = s.onsetTimes();
  std::vector<double> fromDownbeat;
  for (double t : onsets) {
    if (t >= downbeat - 1e-6) fromDownbeat.push_back(t - downbeat);
  }
  // The loop below reads four entries, so the test has to stop here if there are fewer.
  ASSERT_GE(fromDownbeat.size(), 4u);
  // The four clicks share one sixteenth and therefore begin 0.03125 s apart.
  for (int click = 0; click < 4; ++click) {
    EXPECT_NEAR(fromDownbeat[click], click * kSixteenth / 4, 1.0 / 48000);
  }
  // Beat 2 of bar 4 would begin 0.5 s after the downbeat. The rest of beat 1 may still have its
  // own onset before that.
  EXPECT_LT(fromDownbeat.back(), 4 * kSixteenth);

  const int onsetsAtPause = static_cast<int>(onsets.size());
  s.runFor(2.0);
  EXPECT_EQ(static_cast<int>(s.sim.onsets().size()), onsetsAtPause);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Pause);
}

TEST(RunStates, ResetRestartsTheCountAndTheTimingAtTheNextBarStart) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(' ');
  const double start = s.sim.now();
  s.runUntil(start + 3.0);  // in bar 2
  // The first space asks for Finish and the second, before the bar has ended, turns that into
  // Reset.
  s.command(' ');
  s.command(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Reset);
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.runState == RunState::Run; }, 2.0));

  // The keys came in bar 2, so the reset takes effect when bar 3 would begin, two bars or 4 s
  // after the first note. That moment becomes the new start of the run and the bar becomes bar 1.
  const double resetBar = firstOnsetFrom(s, start) + 2 * 16 * kSixteenth;  // bar 3
  EXPECT_EQ(s.ctx.engine.barNumber, 1);
  EXPECT_EQ(s.ctx.engine.barsQueued, 1);
  EXPECT_FALSE(s.ctx.engine.panelRedrawDue);  // the panel was redrawn in that pass
  EXPECT_NEAR(s.ctx.stats.runStart, kNoon + resetBar, 0.01);
  EXPECT_EQ(s.ctx.stats.elapsedAtBarStart, 0);

  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 2; }, 2.5));
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 2.0, 0.01);
  EXPECT_NEAR(s.ctx.stats.elapsedAtBarStart, 2.0, 0.01);
}

struct CancelCase {
  const char* name;
  std::string keys;
};

class CancelWhileRunning : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelWhileRunning, StopsTheSoundAtOnce) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(' ');
  // At 1.2 s the rest of beat 3 is sounding and beat 4 already waits in the queue, so cancelling
  // has notes to drop.
  s.runFor(1.2);
  for (char key : GetParam().keys) s.command(key);

  EXPECT_EQ(s.ctx.engine.runState, RunState::Cancel);
  EXPECT_EQ(s.queued(), 0);
  EXPECT_FALSE(s.ctx.engine.beatStepDue);
  EXPECT_FALSE(s.ctx.engine.barStarted);
  EXPECT_EQ(s.textAt(2, 2, 32, 9), "Cancelled");
  EXPECT_EQ(s.presetAt(2, 2, 32), 2);
  const double cancelledAt = s.sim.now();
  s.runFor(1.0);
  EXPECT_EQ(onsetsFrom(s, cancelledAt), 0);
}

// Three spaces pass through Finish and Reset to Cancel, while Ctrl+C gets there in one key. The
// names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, CancelWhileRunning,
                         ::testing::Values(CancelCase{"SpaceThreeTimes", "   "},
                                           CancelCase{"CtrlC", std::string(1, kCtrlC)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunStates, WholeRestsBeyondTwoBarsOfSixteenthsAreQueuedInChunksOfTen) {
  EngineSession s;
  // 401 sixteenths: the click, a whole rest and 24 further whole rests in chunks 10, 10, 4.
  s.accept("401 4");
  // The click leaves 400 sixteenths, which are 25 whole rests; one is in the beat text, so 24
  // follow.
  ASSERT_EQ(s.ctx.rhythm.beatExtraWholeRests[1], 24);
  s.command(' ');
  const double start = s.sim.now();

  struct HandOver {
    int chunk;
    int threshold;
    std::string chunkField;
  };
  std::vector<HandOver> handOvers;
  // Two bars of 405 sixteenths last 101.25 s. Stopping a second earlier still includes the last
  // beat 2, handed over during the 2 s whole rest before it, but not the next downbeat, which
  // would follow only in the last 0.375 s.
  while (s.sim.now() < start + 2 * 405 * kSixteenth - 1.0) {
    const int chunkBefore = s.ctx.engine.restChunk;
    const int beatBefore = s.ctx.engine.nextBeat;
    mainLoopPass(s.ctx);
    if (s.ctx.engine.restChunk != chunkBefore || s.ctx.engine.nextBeat != beatBefore) {
      handOvers.push_back(
          {s.ctx.engine.chunkQueued, s.ctx.engine.queueThreshold, s.textAt(0, 13, 19, 3)});
    }
  }
  // Chunk 0 is the beat text: four clicks and P1 make a threshold of 5, or 6 for the first beat of
  // the run. The chunks after it have one note per whole rest, 10, 10 and 4. Beat 2 has no chunks,
  // so its field is blank.
  const std::vector<HandOver> expected = {
      {0, 6, "  0"}, {1, 10, "  1"}, {2, 10, "  2"}, {3, 4, "  3"}, {0, 5, "   "},
      {0, 5, "  0"}, {1, 10, "  1"}, {2, 10, "  2"}, {3, 4, "  3"}, {0, 5, "   "}};
  ASSERT_EQ(handOvers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(handOvers[i].chunk, expected[i].chunk) << "hand-over " << i;
    EXPECT_EQ(handOvers[i].threshold, expected[i].threshold) << "hand-over " << i;
    EXPECT_EQ(handOvers[i].chunkField, expected[i].chunkField) << "hand-over " << i;
  }

  // The long beat lasts exactly its 401 sixteenths: 4 clicks, 25 whole rests, then beat 2.
  const std::vector<double> onsets = s.onsetTimes();
  const double first = firstOnsetFrom(s, start);
  int index = 0;
  while (onsets[index] < first) ++index;
  EXPECT_NEAR(onsets[index + 29] - first, 401 * kSixteenth, 1.0 / 48000);
  // Beat 2 adds five notes, which makes entry 34 the first click of bar 2, 50.625 s after the
  // start.
  EXPECT_NEAR(onsets[index + 34] - first, 405 * kSixteenth, 1.0 / 48000);
  EXPECT_EQ(s.ctx.engine.barNumber, 2);
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 405 * kSixteenth, 0.01);
}

TEST(RunStates, AMissedBarStartIsReportedAndHandledLate) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(' ');
  // Beat 1 of bar 2 is queued and its start awaited.
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barStartArmed; }, 3.0));
  // The processor is away while the whole downbeat passes.
  ASSERT_TRUE(
      advanceUntil(s.sim, "the queue to run dry", 5, 0.001, [&] { return s.queued() == 0; }));
  mainLoopPass(s.ctx);

  EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorTiming");
  EXPECT_EQ(s.textAt(0, 25, 1, 40), "  Missed timing moment of start of bar. ");
  EXPECT_EQ(s.presetAt(0, 25, 3), 2);
  EXPECT_EQ(s.ctx.stats.missedTimingAge, -2);
  EXPECT_EQ(s.ctx.engine.barNumber, 2);
  // Measured with the late clock reading: the bar seems longer than it was.
  // The downbeat's clicks had sounded (a sixteenth) before anyone looked.
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 2.0 + kSixteenth, 0.01);

  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 3; }, 2.5));
  EXPECT_EQ(s.ctx.stats.missedTimingAge, -1);
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 4; }, 2.5));
  EXPECT_EQ(s.ctx.stats.missedTimingAge, 0);
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 2.0, 0.01);
}

// Taken when the bar number changes: the new number, with the length of the bar that has just
// ended.
struct BarRecord {
  float barNumber;
  float lastBarSeconds;
};

// Plays about 7 s in a session of its own, so that the two modes share no state, and records the
// bar starts. armedByPolling tells whether any pass left a polled bar start awaited. Bars of "4 4
// 4" last 1.5 s and begin at 0, 1.5, 3, 4.5 and 6 s, which gives five records.
std::vector<BarRecord> playBars(bool trap, bool* armedByPolling) {
  EngineSession s;
  s.accept("4 4 4");
  if (trap) {
    s.command(kEscape);
    s.command(kCtrlP);
  }
  EXPECT_EQ(s.ctx.engine.trapMode, trap);
  s.command(' ');
  std::vector<BarRecord> bars;
  *armedByPolling = false;
  const double limit = s.sim.now() + 7.0;
  while (s.sim.now() < limit) {
    const float before = s.ctx.engine.barNumber;
    mainLoopPass(s.ctx);
    *armedByPolling = *armedByPolling || s.ctx.engine.barStartArmed;
    if (s.ctx.engine.barNumber != before) {
      bars.push_back({s.ctx.engine.barNumber, s.ctx.stats.lastBarSeconds});
    }
  }
  return bars;
}

TEST(RunStates, TrapModeFindsTheSameBarStartsAsPolling) {
  bool pollingArmed = false, trapArmed = false;
  const std::vector<BarRecord> polled = playBars(false, &pollingArmed);
  const std::vector<BarRecord> trapped = playBars(true, &trapArmed);
  EXPECT_TRUE(pollingArmed);
  EXPECT_FALSE(trapArmed);       // every bar start came from the low-queue handler
  ASSERT_EQ(polled.size(), 5u);  // bars 1 to 5 of 1.5 s
  ASSERT_EQ(trapped.size(), polled.size());
  for (std::size_t i = 0; i < polled.size(); ++i) {
    EXPECT_EQ(trapped[i].barNumber, polled[i].barNumber);
    EXPECT_NEAR(trapped[i].lastBarSeconds, polled[i].lastBarSeconds, 0.005) << "bar " << i + 1;
    // The first record is the start of the run, when no bar has ended yet, so it has no length of
    // 1.5 s to check.
    if (i > 0) {
      EXPECT_NEAR(trapped[i].lastBarSeconds, 1.5, 0.01) << "bar " << i + 1;
    }
  }
}

// The processor is taken away right after the downbeat's text is handed over, until its
// first note has begun: the low-queue handler is armed only after the fall it waits for.
class AwayAfterDownbeatHandOver : public Trace {
 public:
  explicit AwayAfterDownbeatHandOver(EngineSession& s)
      : s_(s), inner_(std::move(s.sim.ports().trace)) {}
  void event(std::string_view name, std::string_view fields) override {
    if (inner_) inner_->event(name, fields);
    if (!armed || name != "beat-queued" || fields != "1") return;
    armed = false;
    EXPECT_TRUE(advanceUntil(s_.sim, "the downbeat to begin", 3, 0.0005,
                             [&] { return s_.queued() < s_.ctx.engine.queueThreshold; }));
  }
  bool armed = false;

 private:
  EngineSession& s_;
  std::unique_ptr<Trace> inner_;
};

TEST(RunStates, TrapModeCatchesADownbeatThatBeganBeforeTheHandlerWasArmed) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.command(kEscape);
  s.command(kCtrlP);
  auto trace = std::make_unique<AwayAfterDownbeatHandOver>(s);
  // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
  // reference stays valid while the port holds the trace.
  AwayAfterDownbeatHandOver& away = *trace;
  s.sim.ports().trace = std::move(trace);
  s.command(' ');
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 2; }, 3.0));
  away.armed = true;  // at the hand-over of bar 3's downbeat

  struct BarStart {
    float barNumber;
    int beat;
    float lastBarSeconds;
  };
  std::vector<BarStart> starts;
  // Counted from the start of bar 2: bar 3 follows after 2 s and bar 4 after 4 s, while bar 5
  // would need 6 s.
  const double limit = s.sim.now() + 4.5;
  while (s.sim.now() < limit) {
    const float before = s.ctx.engine.barNumber;
    mainLoopPass(s.ctx);
    if (s.ctx.engine.barNumber != before) {
      starts.push_back({s.ctx.engine.barNumber, s.ctx.engine.beatQueued,
                        static_cast<float>(s.ctx.stats.lastBarSeconds)});
    }
  }
  EXPECT_FALSE(away.armed);
  // Bars 3 and 4 start at their downbeats, once each, and measure two seconds.
  ASSERT_EQ(starts.size(), 2u);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i].barNumber, 3 + static_cast<int>(i));
    // Beat 1 must still be the last beat queued. A start noticed only at a later beat would show
    // here and as a longer bar in the next check.
    EXPECT_EQ(starts[i].beat, 1) << "bar " << starts[i].barNumber;
    EXPECT_NEAR(starts[i].lastBarSeconds, 2.0, 0.002) << "bar " << starts[i].barNumber;
  }
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorTiming");
}

TEST(RunStates, TrapModeCaptionsThePauseRunAndCancelStates) {
  EngineSession s;
  s.accept("4 4 4 4");
  const RunStateRow finishBefore = s.ctx.engine.runStateTable[RunState::Finish];
  const RunStateRow resetBefore = s.ctx.engine.runStateTable[RunState::Reset];
  s.ctx.engine.trapMode = true;
  setTrapCaption(s.ctx);
  drawDueMainPageFields(s.ctx);  // as the key dispatch does once the command is over
  for (int state : {RunState::Pause, RunState::Run, RunState::Cancel}) {
    EXPECT_EQ(s.ctx.engine.runStateTable[state].caption, "PlayTrap") << "state " << state;
  }
  EXPECT_EQ(s.ctx.engine.runStateTable[RunState::Finish].caption, finishBefore.caption);
  EXPECT_EQ(s.ctx.engine.runStateTable[RunState::Reset].caption, resetBefore.caption);
  EXPECT_EQ(s.textAt(0, 12, 14, 8), "PlayTrap");  // the Pause caption is on screen

  s.ctx.engine.trapMode = false;
  setTrapCaption(s.ctx);
  drawDueMainPageFields(s.ctx);  // as the key dispatch does once the command is over
  EXPECT_EQ(s.ctx.engine.runStateTable[RunState::Run].caption, std::string(8, ' '));
  EXPECT_EQ(s.textAt(0, 12, 14, 8), std::string(8, ' '));
}

TEST(RunStates, WithTheSoundOffTheSilentClicksKeepTheBars) {
  EngineSession s;
  s.accept("4 4 4 4");
  s.ctx.engine.soundOn = false;
  // Taken before the run, so that only sound made by the run itself would raise the count.
  const std::uint64_t audibleBefore = s.sim.audibleFrames();
  s.command(' ');
  s.runFor(6.2);
  // Silent clicks are pauses of the same length, so they still pass through the queue and mark the
  // bars. Bars begin at 0, 2, 4 and 6 s, and 6.2 s therefore lies in bar 4.
  EXPECT_EQ(s.ctx.engine.barNumber, 4);
  EXPECT_NEAR(s.ctx.stats.lastBarSeconds, 2.0, 0.01);
  EXPECT_EQ(s.sim.audibleFrames(), audibleBefore);
}

}  // namespace
}  // namespace rhythmate::testing
