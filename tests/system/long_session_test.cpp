// An hour of use on the simulated host: tempo keys, page switches, floods of keys, accelerando
// and rallentando, the run states, the correction and the statistics keys, all while the bar
// plays. Afterwards the notes must still begin on the exact sample of their bar, and the
// program must answer a key at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

constexpr char kEscape = 27;
constexpr char kCtrlC = 3;

class LongSession : public ::testing::Test {
 protected:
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
    EXPECT_EQ(c.frame.page.visiblePageOverride, -1) << minute;
    EXPECT_FALSE(c.frame.programEnded) << minute;
  }
};

TEST_F(LongSession, AnHourOfKeysPagesAndTempoChangesKeepsTheBeatsExact) {
  s.enter("-4 4 6 2", "97");
  tap(' ');
  ASSERT_EQ(s.ctx.engine.runState, RunState::Run);

  // One action at the start of each minute, in turn.
  const std::vector<std::function<void()>> actions = {
      [&] { tapKeypad('8', scan::Up); },
      [&] {
        tapExtended(scan::F2);
        EXPECT_EQ(s.ctx.frame.page.currentPage, 2);
      },
      [&] {
        tap('b');  // per bar
        tap('3');
        tap('>');  // accelerando, up to 255 where it stops
      },
      [&] { hold(scan::Right, 40); },
      [&] {
        tapExtended(scan::F9);
        EXPECT_EQ(s.ctx.frame.page.currentPage, 9);
      },
      [&] { flood("+-+-sSaAbB=.,<>123{}"); },
      [&] {
        tap('.');  // stop or start the change
        tapKeypad('5', scan::Keypad5);
      },
      [&] {
        tapExtended(scan::F8);
        EXPECT_EQ(s.ctx.frame.page.currentPage, 8);
      },
      [&] {
        tap(kEscape);
        tap(kCtrlC);  // the correction on or off
        tap('}');
      },
      [&] { tapKeypad('9', scan::PgUp); },
      [&] {
        tap('b');  // per beat
        tap('=');
        tap('2');
        tap(',');  // rallentando or stop
      },
      [&] {
        tapExtended(scan::F1);
        tapExtended(scan::F4);
        tapExtended(scan::F10);
        EXPECT_EQ(s.ctx.frame.page.currentPage, 0);
      },
      [&] { hold(scan::Down, 25); },
      [&] {
        tap(' ');  // finish, then reset, cancel and run again over the next minutes
      },
      [&] {
        tapExtended(scan::F3);  // the 'DOS' page switches the sound off
        tapExtended(scan::F10);
        tap('s');
      },
      [&] { flood("----++++    "); },
      [&] { tapKeypad('1', scan::End); },
      [&] { tapKeypad('3', scan::PgDn); },
      [&] { tapKeypad('7', scan::Home); },
  };
  for (int minute = 0; minute < 60; ++minute) {
    const double start = s.sim.now();
    actions[minute % actions.size()]();
    run(start + 60 - s.sim.now());
    checkInvariants(minute);
    if (HasFailure()) return;
  }

  // A steady stretch at tempo 97, at which no note lasts a whole number of samples.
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

  // The first note of the bar that begins next is the reference.
  const float bar = s.ctx.engine.barNumber;
  while (s.ctx.engine.barNumber == bar) run(0.0005);
  const std::uint64_t reference = s.sim.onsets().back().frame;
  const double barsShown = 15;
  run(barsShown * 16 * 15 / 97.0 + 0.5);

  const double sixteenth = 15.0 / 97 * s.sim.sampleRate();
  std::vector<std::uint64_t> frames;
  for (const NoteOnset& onset : s.sim.onsets()) {
    if (onset.frame >= reference) frames.push_back(onset.frame);
  }
  // Every beat of every bar, measured from the reference: within one sample of its exact time
  // (each onset is rounded to its nearest sample once, so no error accumulates).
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

  // Still responsive: a key is served on the pass it arrives.
  s.press(' ');
  const double pressed = s.sim.now();
  while (s.ctx.engine.runState == RunState::Run && s.sim.now() < pressed + 0.01) run(0.0005);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Finish);
  tapExtended(scan::F1);
  EXPECT_EQ(s.ctx.frame.page.currentPage, 1);

  // The session went where it was meant to: both tempo limits, runs started again, floods
  // beyond the keyboard buffer.
  EXPECT_EQ(highestTempo, 255);
  EXPECT_EQ(lowestTempo, 32);
  EXPECT_GE(runStarts, 3);
  EXPECT_EQ(errorKeys.count("ErrorTilt"), 1u) << "the floods overfilled the keyboard buffer";
  EXPECT_NEAR(s.sim.now(), 3600, 60);

  // Nothing went wrong on the way: the processor never counted as too slow, no bar start was
  // missed, and the only errors were refusals of keys and the full keyboard buffer.
  const std::set<std::string> keyRefusals = {"ErrorKey", "ErrorPageKey", "ErrorReleaseKey",
                                             "ErrorTilt"};
  for (const std::string& key : errorKeys) EXPECT_EQ(keyRefusals.count(key), 1u) << key;
}

}  // namespace
}  // namespace rhythmate::testing
