// The idle wait on the simulated host's virtual clock: it sleeps until the next thing that is
// due (a note start, the run timer's next redraw, a message's expiry), never past a note, and
// the screen that shows a beat is presented when that beat is heard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "supervision/load_supervision.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

constexpr double kFrame = 1.0 / 48000;

struct TraceEvent {
  double at;  // seconds
  std::string name;
};

std::vector<TraceEvent> traceEvents(const Session& s) {
  std::vector<TraceEvent> events;
  for (const std::string& line : s.sim.traceLines()) {
    const std::size_t tab = line.find('\t');
    const std::size_t next = line.find('\t', tab + 1);
    events.push_back({std::atof(line.c_str()) / 1e6, line.substr(tab + 1, next - tab - 1)});
  }
  return events;
}

TEST(IdleWait, WakesForEveryNoteStartAndNeverSleepsPastOne) {
  Session s;
  s.enter("4 4 6", "97");
  s.tap(' ', 0);
  const std::size_t before = s.sim.onsets().size();
  s.runFor(5.0);
  std::vector<double> drained;
  for (const TraceEvent& e : traceEvents(s)) {
    if (e.name == "note-start") drained.push_back(e.at);
  }
  const std::vector<NoteOnset>& onsets = s.sim.onsets();
  ASSERT_GT(onsets.size(), before + 20);
  ASSERT_GE(drained.size(), onsets.size());
  // The program takes each note start within the frame after it began.
  for (std::size_t i = before; i < onsets.size(); ++i) {
    const double began = static_cast<double>(onsets[i].frame) * kFrame;
    const double taken = drained[drained.size() - onsets.size() + i];
    EXPECT_GE(taken, began - 1e-6) << "note " << i;
    EXPECT_LE(taken, began + 2 * kFrame) << "note " << i;
  }
}

TEST(IdleWait, WakesForTheRunTimerEightTimesASecondWhenNoNoteIsDue) {
  Session s;
  s.enter("16", "32");  // one beat of 7.5 s: its rests leave the timer alone
  s.tap(' ');
  s.runFor(1.0);
  const std::size_t from = s.sim.presentTimes().size();
  const std::string before = s.textAt(0, 22, 32, 9);
  int passes = 0;
  const double start = s.sim.now();
  while (s.sim.now() < start + 2.0) {
    mainLoopPass(s.ctx);
    ++passes;
  }
  EXPECT_NE(s.textAt(0, 22, 32, 9), before);
  // The timer is presented on the clock's eighths of a second, with the activity indicator's
  // step, or a step of the clock (1/256 s at noon) later: 16 screens in 2 s.
  const std::vector<double> shown(s.sim.presentTimes().begin() + static_cast<long>(from),
                                  s.sim.presentTimes().end());
  ASSERT_GE(shown.size(), 15u);
  EXPECT_LE(shown.size(), 17u);
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LE(shown[i] - shown[i - 1], 1 / 8.0 + 2 / 256.0) << "screen " << i;
  }
  EXPECT_LE(passes, 20) << "nothing spins";
}

TEST(IdleWait, WakesForAMessageExpiryWhenNothingElseIsDue) {
  Session s;
  s.enter("4 4 4 4", "120");
  s.runFor(0.1);
  s.tapExtended(scan::F4, 0.001);  // the Info page: no clock lines, nothing plays
  ASSERT_EQ(s.ctx.frame.message.shownKey, "StandardPage 4");
  const float shownAt = s.ctx.frame.message.shownAt;
  int passes = 0;
  while (s.ctx.frame.message.shownKey == "StandardPage 4" && passes < 100) {
    mainLoopPass(s.ctx);
    ++passes;
  }
  // The next line came when the name's three seconds were up, not a sleep later.
  const double shownFor = s.ctx.frame.message.shownAt - shownAt;
  EXPECT_GE(shownFor, 3.0);
  EXPECT_LE(shownFor, 3.0 + 0.01);
  EXPECT_LE(passes, 5) << "three seconds in a few sleeps";
}

TEST(IdleWait, AnIdlePassCountsThePassesItCouldHaveRunWhileItSlept) {
  const struct {
    double slept, awake;
    float passes;
  } cases[] = {
      {0.0, 0.00005, 1},                           // woken at once: still one
      {0.0005, 0.00005, 1},                        // under a millisecond
      {0.0123, 0.00005, 12}, {0.25, 0.0001, 250},  // a fast processor: whole milliseconds
      {0.214, 0.75, 1},                            // a pass longer than the sleep: one
      {1.6, 0.5, 3},                               // a slow processor: whole passes
      {0.003, 0.0, 3},                             // the first wait, nothing measured before it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idlePassesFor(IdleSleep{c.slept, c.awake}), c.passes)
        << "slept " << c.slept << " awake " << c.awake;
  }
}

class HeardBeats : public ::testing::TestWithParam<double> {};

// Each beat's screen reaches the display when its note is heard: the note start plus the
// sink's output latency, the first beat of the run included.
TEST_P(HeardBeats, TheScreenOfEachBeatIsPresentedAtItsNoteStartPlusTheLatency) {
  const double latency = GetParam();
  Session s;
  s.sim.setOutputLatency(latency);
  s.enter("4 4 4 4", "120");
  s.runFor(0.2);
  const std::size_t from = s.sim.traceLines().size();
  s.tap(' ', 0);
  s.runFor(3.0);
  const std::vector<TraceEvent> all = traceEvents(s);
  const std::vector<TraceEvent> events(all.begin() + static_cast<long>(from), all.end());
  int beats = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].name != "beat-step") continue;
    // Its note: the note start nearest to the step (the first beat steps as it is queued).
    double note = -1;
    for (const TraceEvent& e : events) {
      if (e.name == "note-start" &&
          (note < 0 || std::abs(e.at - events[i].at) < std::abs(note - events[i].at))) {
        note = e.at;
      }
    }
    ASSERT_GE(note, 0);
    ASSERT_LT(std::abs(note - events[i].at), 0.001) << "beat " << beats;
    // A screen taken at the step is presented at that moment (older ones, taken before the
    // beat, may still come out before it).
    bool presentedThen = false;
    for (const TraceEvent& e : events) {
      presentedThen = presentedThen || (e.name == "screen-flush" && e.at >= note + latency - 1e-6 &&
                                        e.at <= note + latency + 2 * kFrame);
    }
    EXPECT_TRUE(presentedThen) << "beat " << beats << " at " << note;
    if (beats == 0) {
      // The run's first beat steps as it is queued: nothing is shown until it is heard.
      for (std::size_t j = i + 1; j < events.size(); ++j) {
        if (events[j].name == "screen-flush") {
          EXPECT_GE(events[j].at, note + latency - 1e-6)
              << "the first beat shown before it sounded";
          break;
        }
      }
    }
    ++beats;
  }
  EXPECT_GE(beats, 6);
}

INSTANTIATE_TEST_SUITE_P(Latency, HeardBeats, ::testing::Values(0.0, 0.03),
                         [](const auto& info) { return info.param == 0 ? "None" : "ThirtyMs"; });

// A run started while the sound cannot yet play (a sound server that first sleeps) waits
// for it: its first note begins when the sink is ready, and nothing of the run is shown
// before then. Keys typed meanwhile are kept.
TEST(IdleWait, ARunStartedBeforeTheSoundCanPlayWaitsForIt) {
  for (const double readyAfter : {0.4, 10.0}) {
    SCOPED_TRACE(readyAfter);
    Session s;
    s.enter("4 4 4 4", "120");
    s.runFor(0.2);
    const std::size_t from = s.sim.traceLines().size();
    const double spaceAt = s.sim.now();
    s.sim.setSoundReadyAt(spaceAt + readyAfter);
    const bool soundOn = s.ctx.engine.soundOn;
    s.press(' ');
    s.sim.scriptText(spaceAt + 0.1, "S");  // sound off, typed during the wait
    s.runFor(std::min(readyAfter, Pc::kLongestSoundWait) + 1.0);
    const std::vector<TraceEvent> all = traceEvents(s);
    double firstNote = -1;
    double firstStep = -1;
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].name == "note-start" && firstNote < 0) firstNote = all[i].at;
      if (all[i].name == "beat-step" && firstStep < 0) firstStep = all[i].at;
    }
    // Ready in time: the run starts then; never ready: it starts after the longest wait.
    const double expected = spaceAt + std::min(readyAfter, Pc::kLongestSoundWait);
    EXPECT_NEAR(firstNote, expected, 0.006);
    EXPECT_NEAR(firstStep, firstNote, 0.001);
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].name == "screen-flush") {
        EXPECT_GE(all[i].at, firstNote - 0.001) << "the run shown before it could be heard";
      }
    }
    EXPECT_NE(s.ctx.engine.soundOn, soundOn) << "the key typed while waiting was lost";
  }
}

// Only a screen that may show a note not yet heard waits: the run timer's screens between
// the beats go out when they are drawn, as they do without any latency.
TEST(IdleWait, ScreensBetweenTheBeatsAreNotHeldBack) {
  const auto presentedDuringARun = [](double latency) {
    Session s;
    s.sim.setOutputLatency(latency);
    s.enter("4 4 4 4", "120");
    s.runFor(0.2);
    const std::size_t from = s.sim.presentTimes().size();
    s.tap(' ', 0);
    s.runFor(3.0);
    return std::vector<double>(s.sim.presentTimes().begin() + static_cast<long>(from),
                               s.sim.presentTimes().end());
  };
  const std::vector<double> direct = presentedDuringARun(0.0);
  const std::vector<double> delayed = presentedDuringARun(0.03);
  std::size_t same = 0;
  for (double at : delayed) {
    for (double d : direct) same += std::abs(at - d) < 1e-6 ? 1 : 0;
  }
  ASSERT_GE(direct.size(), 30u);
  // Most of them are timer screens, shown at the same moments; the beats' come 30 ms late.
  EXPECT_GE(same, delayed.size() / 2) << same << " of " << delayed.size();
}

TEST(IdleWait, KeysTypedAtAQuestionEchoAtOnceWhateverTheLatency) {
  Session s;
  s.sim.setOutputLatency(0.05);
  const double start = s.sim.now();
  s.enter("4 4", "120");  // typed 5 ms apart from now on
  const std::vector<double>& shown = s.sim.presentTimes();
  for (int key = 0; key < 3; ++key) {
    const double typed = start + 0.005 * key;
    bool atOnce = false;
    for (double at : shown) atOnce = atOnce || (at >= typed && at <= typed + 1e-9);
    EXPECT_TRUE(atOnce) << "key " << key << " typed at " << typed;
  }
}

}  // namespace
}  // namespace rhythmate::testing
