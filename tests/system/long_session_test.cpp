// An hour of use on the simulated host: tempo keys, page switches, floods of keys, accelerando
// and rallentando, the run states, the correction and the statistics keys, all while the bar
// plays. Afterwards the notes must still begin on the exact sample of their bar, and the
// program must answer a key at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/page_ids.h"
#include "frame/main_loop.h"
#include "platform/key_characters.h"
#include "support/bounded_wait.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

class LongSession : public ::testing::Test {
 public:
  EngineSession s;
  std::set<std::string> errorKeys;  // every error message shown during the session
  std::string lastKey;
  int highestTempo = 0;
  int lowestTempo = 1000;
  int runStarts = 0;
  int lastRunState = 0;

  // Main-loop passes for the given virtual time, noting the error messages shown.
  void run(double seconds) {
    const double until = s.sim.now() + seconds;
    while (s.sim.now() < until && !s.ctx.frame.programEnded) {
      mainLoopPass(s.ctx);
      highestTempo = std::max(highestTempo, s.ctx.tempo.tempo);
      lowestTempo = std::min(lowestTempo, s.ctx.tempo.tempo);
      if (s.ctx.engine.runState != lastRunState) {
        lastRunState = s.ctx.engine.runState;
        runStarts += lastRunState == RunState::Run;
      }
      const std::string& key = s.ctx.frame.message.shownKey;
      if (key != lastKey) {
        lastKey = key;
        if (key.rfind("Error", 0) == 0) errorKeys.insert(key);
      }
    }
  }
  void tap(char c) {
    s.press(c);
    run(0.05);
  }
  void tapExtended(int scanCode) {
    s.pressExtended(scanCode);
    run(0.05);
  }
  void tapKeypad(char c, int scanCode) {
    s.pressKeypad(c, scanCode);
    run(0.05);
  }
  // Keys arriving all at once, more than the keyboard buffer holds.
  void flood(std::string_view keys) {
    s.sim.scriptText(s.sim.now(), keys);
    run(0.5);
  }
  // One key held down: it repeats every 30 ms.
  void hold(int scanCode, int repeats) {
    for (int i = 0; i < repeats; ++i) {
      s.sim.scriptKey(s.sim.now() + 0.03 * i, {0, static_cast<std::uint8_t>(scanCode)});
    }
    run(0.03 * repeats + 0.3);
  }
  void ensureRunning() {
    for (int i = 0; i < 6 && s.ctx.engine.runState != RunState::Run; ++i) {
      tap(' ');
      run(3);  // a finish completes at the end of its bar
    }
  }
  // What must hold at any moment of the session.
  void checkInvariants(int minute) {
    const Context& c = s.ctx;
    const int sent = c.tempo.tempo + c.autoTempo.tempoCorrection;
    EXPECT_TRUE(c.tempo.tempo >= 32 && c.tempo.tempo <= 255) << minute;
    EXPECT_TRUE(sent >= 32 && sent <= 255) << minute;
    EXPECT_EQ(c.tempo.tempoText, std::to_string(sent)) << minute;
    EXPECT_TRUE(c.load.statsSuppression >= 0 && c.load.statsSuppression <= 9) << minute;
    EXPECT_TRUE(c.load.loadMargin >= -9 && c.load.loadMargin <= 9) << minute;
    EXPECT_GE(s.ctx.pc.music().queuedNotes(), 0) << minute;
    EXPECT_EQ(c.frame.page.visiblePageOverride, kNoPageHeld) << minute;
    EXPECT_FALSE(c.frame.programEnded) << minute;
  }

  // The hour: the bar plays from the start, and each minute begins with the next action of
  // the scenario table, then runs on; the invariants are checked at every minute's end.
  void playTheHour();
  // Ends the hour's changes and settles at tempo 97, running, with the sound on.
  void settleAtTempo97();
};

// One minute's action of the hour, and the page it leaves in view (-1: not checked).
struct MinuteAction {
  const char* what;
  void (*act)(LongSession& session);
  int pageAfter;
};

// clang-format off
const MinuteAction kHour[] = {
    {"keypad 8: ten up",                 [](LongSession& t) { t.tapKeypad('8', scan::Up); }, -1},
    {"F2: the Rhythm page",              [](LongSession& t) { t.tapExtended(scan::F2); }, kRhythmPage},
    {"per bar, amount 3, accelerando",   [](LongSession& t) { t.tap('b'); t.tap('3'); t.tap('>'); }, -1},
    {"Right held down",                  [](LongSession& t) { t.hold(scan::Right, 40); }, -1},
    {"F9: the Metronome page",           [](LongSession& t) { t.tapExtended(scan::F9); }, kMetronomePage},
    {"a flood of command keys",          [](LongSession& t) { t.flood("+-+-sSaAbB=.,<>123{}"); }, -1},
    {"stop or start the change, keypad 5",
                                         [](LongSession& t) { t.tap('.'); t.tapKeypad('5', scan::Keypad5); }, -1},
    {"F8: the Blink page",               [](LongSession& t) { t.tapExtended(scan::F8); }, kBlinkPage},
    {"ESC Ctrl+C: correction, then }",   [](LongSession& t) { t.tap(kEscape); t.tap(kCtrlC); t.tap('}'); }, -1},
    {"keypad 9: scale up",               [](LongSession& t) { t.tapKeypad('9', scan::PgUp); }, -1},
    {"per beat, =, 2, rallentando",      [](LongSession& t) { t.tap('b'); t.tap('='); t.tap('2'); t.tap(','); }, -1},
    {"F1, F4, F10",                      [](LongSession& t) {
                                           t.tapExtended(scan::F1);
                                           t.tapExtended(scan::F4);
                                           t.tapExtended(scan::F10);
                                         }, kMainPage},
    {"Down held down",                   [](LongSession& t) { t.hold(scan::Down, 25); }, -1},
    // Finish, then reset, cancel and run again as the table comes round.
    {"SPACE: the next run state",        [](LongSession& t) { t.tap(' '); }, -1},
    // The 'DOS' page switches the sound off.
    {"F3, F10, sound",                   [](LongSession& t) {
                                           t.tapExtended(scan::F3);
                                           t.tapExtended(scan::F10);
                                           t.tap('s');
                                         }, -1},
    {"a flood of statistics keys",       [](LongSession& t) { t.flood("----++++    "); }, -1},
    {"keypad 1: halve",                  [](LongSession& t) { t.tapKeypad('1', scan::End); }, -1},
    {"keypad 3: scale down",             [](LongSession& t) { t.tapKeypad('3', scan::PgDn); }, -1},
    {"keypad 7: double",                 [](LongSession& t) { t.tapKeypad('7', scan::Home); }, -1},
};
// clang-format on

void LongSession::playTheHour() {
  s.enter("-4 4 6 2", "97");
  tap(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Run);
  constexpr int kActions = static_cast<int>(std::size(kHour));
  for (int minute = 0; minute < 60; ++minute) {
    const MinuteAction& action = kHour[minute % kActions];
    SCOPED_TRACE(action.what);
    const double start = s.sim.now();
    action.act(*this);
    if (action.pageAfter >= 0) {
      EXPECT_EQ(s.ctx.frame.page.currentPage, action.pageAfter);
    }
    run(start + 60 - s.sim.now());
    checkInvariants(minute);
    if (HasFailure()) return;
  }
}

void LongSession::settleAtTempo97() {
  if (s.ctx.autoTempo.autoChange != 0) tap('.');
  if (s.ctx.autoTempo.correctionOn) {
    tap(kEscape);
    tap(kCtrlC);
  }
  if (!s.ctx.engine.soundOn) tap('s');
  ensureRunning();
  tapKeypad('5', scan::Keypad5);
  hold(scan::Left, 23);
  ASSERT_EQ(s.ctx.tempo.tempo, 97);
  ASSERT_EQ(s.ctx.tempo.tempoText, "97");
  run(3);  // the faster beats still queued have played
}

// The session went where it was meant to: both tempo limits, runs started again, floods
// beyond the keyboard buffer; and nothing went wrong on the way: the processor never counted
// as too slow, no bar start was missed, the only errors were refusals of keys and the full
// keyboard buffer.
TEST_F(LongSession, TheHourReachesEveryLimitAndShowsOnlyKeyRefusals) {
  playTheHour();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(highestTempo, 255);
  EXPECT_EQ(lowestTempo, 32);
  EXPECT_GE(runStarts, 3);
  EXPECT_EQ(errorKeys.count("ErrorTilt"), 1u) << "the floods overfilled the keyboard buffer";
  EXPECT_NEAR(s.sim.now(), 3600, 60);
  const std::set<std::string> keyRefusals = {"ErrorKey", "ErrorPageKey", "ErrorReleaseKey",
                                             "ErrorTilt"};
  for (const std::string& key : errorKeys) EXPECT_EQ(keyRefusals.count(key), 1u) << key;
}

// After the hour, at tempo 97 (no note lasts a whole number of samples), every beat of
// every bar begins within one sample of its exact time counted from a bar start: each onset
// is rounded to its nearest sample once, so no error accumulates.
TEST_F(LongSession, AfterTheHourTheBeatsBeginOnTheirExactSample) {
  playTheHour();
  settleAtTempo97();
  ASSERT_FALSE(HasFailure());

  // The first note of the bar that begins next is the reference.
  const float bar = s.ctx.engine.barNumber;
  // A bar at 97 lasts about 2.5 s.
  ASSERT_TRUE(stepUntil(
      "the next bar to begin", 10 / 0.0005, [&] { return s.ctx.engine.barNumber != bar; },
      [&] { run(0.0005); }));
  const std::uint64_t reference = s.sim.onsets().back().frame;
  const double barsShown = 15;
  run(barsShown * 16 * 15 / 97.0 + 0.5);

  const double sixteenth = 15.0 / 97 * s.sim.sampleRate();
  std::vector<std::uint64_t> frames;
  for (const NoteOnset& onset : s.sim.onsets()) {
    if (onset.frame >= reference) frames.push_back(onset.frame);
  }
  const int beatStarts[] = {0, 4, 8, 14};
  for (int k = 0; k < barsShown; ++k) {
    for (int offset : beatStarts) {
      const double exact = static_cast<double>(reference) + (16.0 * k + offset) * sixteenth;
      bool found = false;
      for (std::uint64_t f : frames)
        found = found || std::fabs(static_cast<double>(f) - exact) <= 1.0;
      EXPECT_TRUE(found) << "bar " << k + 1 << ", sixteenth " << offset;
    }
  }
}

// After the hour the program still serves a key on the pass it arrives.
TEST_F(LongSession, AfterTheHourAKeyIsServedAtOnce) {
  playTheHour();
  settleAtTempo97();
  ASSERT_FALSE(HasFailure());
  s.press(' ');
  const double pressed = s.sim.now();
  while (s.ctx.engine.runState == RunState::Run && s.sim.now() < pressed + 0.01) run(0.0005);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Finish);
  tapExtended(scan::F1);
  EXPECT_EQ(s.ctx.frame.page.currentPage, kHelpPage);
}

}  // namespace
}  // namespace rhythmate::testing
