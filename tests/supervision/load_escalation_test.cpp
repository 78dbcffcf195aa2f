// Load supervision on a slow processor: every main-loop pass costs virtual time, so the idle
// passes between two hand-overs to the note queue fall below three, and the supervision sheds
// work step by step (statistics, the costly page, the tempo, and at last the rhythm itself).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/clock_time.h"
#include "frame/main_loop.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

// At tempo 120 a beat of "4" lasts 0.5 s and ends in a rest of 0.375 s: passes of 0.25 s
// leave about two idle passes per beat, and the queue never runs dry.
constexpr double kSlowPass = 0.25;

std::string messageRow(const EngineSession& s) {
  return s.textAt(0, 25, 1, 40);
}
std::string noticeRow(const EngineSession& s, int row) {
  return s.textAt(0, row, 23, 18);
}

// The load margin after each load check, read after every pass in which a beat or a chunk of
// rests was handed to the note queue.
class CheckWatcher {
 public:
  explicit CheckWatcher(EngineSession& s) : s_(s) {}

  bool runUntil(const std::function<bool()>& done, double limitSeconds) {
    const double limit = s_.sim.now() + limitSeconds;
    while (!done() && s_.sim.now() < limit && !s_.ctx.frame.programEnded) {
      const EngineState& engine = s_.ctx.engine;
      const float bars = engine.barsQueued;
      const int beat = engine.nextBeat;
      mainLoopPass(s_.ctx);
      if (engine.barsQueued != bars || engine.nextBeat != beat) {
        margins.push_back(s_.ctx.load.loadMargin);
      }
    }
    return done();
  }

  std::vector<int> margins;

 private:
  EngineSession& s_;
};

TEST(LoadEscalation, ShedsTheStatisticsThenTheCostlyPageThenTheTempo) {
  EngineSession s;
  s.enter("4 4 4 4", "120");
  s.tapExtended(scan::F2);
  ASSERT_EQ(s.ctx.frame.page.currentPage, 2) << "the Rhythm page is needed for this test";
  s.tap(' ');
  s.sim.setPassCost(kSlowPass);
  CheckWatcher watch(s);
  const LoadState& load = s.ctx.load;
  const PageState& page = s.ctx.frame.page;

  // 1. Four slow checks in a row switch the statistics off.
  ASSERT_TRUE(watch.runUntil([&] { return load.statsSuppression > 0; }, 30));
  ASSERT_GE(watch.margins.size(), 4u);
  EXPECT_EQ(std::vector<int>(watch.margins.end() - 4, watch.margins.end()),
            (std::vector<int>{-1, -2, -3, -4}));
  EXPECT_EQ(noticeRow(s, 20), "CPU is too slow to");
  EXPECT_EQ(noticeRow(s, 21), "update statistics ");
  EXPECT_EQ(noticeRow(s, 22), "at tempo from 120.");
  EXPECT_EQ(s.textAt(0, 14, 16, 3), "Off");
  EXPECT_EQ(page.currentPage, 2) << "the page is kept while statistics have only just gone off";
  EXPECT_EQ(s.ctx.tempo.tempo, 120);

  // 2. At the next slow check the Rhythm page is left for the Main page, with the reason.
  ASSERT_TRUE(watch.runUntil([&] { return s.ctx.frame.message.shownKey == "ErrorSlowPage"; }, 5));
  EXPECT_EQ(load.statsSuppression, 1) << "the page switch restarts the escalation";
  EXPECT_GT(load.loadMargin, 0);
  EXPECT_EQ(messageRow(s), " CPU too slow to display Rhythm page    ");
  EXPECT_EQ(s.presetAt(0, 25, 1), 2);
  EXPECT_EQ(page.currentPage, 0);
  EXPECT_EQ(page.visiblePage, 0);
  EXPECT_EQ(s.ctx.tempo.tempo, 120);
  s.runFor(1);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorSlowPage") << "the Main page is not announced";

  // 3. The switch relieved the margin; once it has fallen again and statistics have been off
  // for three more beats, the tempo comes down: to the measured tempo, by 5 at least.
  ASSERT_TRUE(watch.runUntil([&] { return s.ctx.tempo.tempo != 120; }, 10));
  EXPECT_EQ(s.ctx.tempo.tempo, 115);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorAdjust 120");
  EXPECT_EQ(messageRow(s), "Tempo 120 is too fast, decremented by ≥5");
  EXPECT_EQ(load.statsThreshold, 115);
  EXPECT_EQ(noticeRow(s, 22), "at tempo from 115.");
  EXPECT_EQ(s.textAt(0, 21, 16, 3), "115");
  EXPECT_EQ(s.ctx.tempo.tempoText, "115");

  // The processor stays slow: the tempo goes on down.
  ASSERT_TRUE(watch.runUntil([&] { return s.ctx.tempo.tempo != 115; }, 10));
  EXPECT_EQ(s.ctx.tempo.tempo, 110);
  EXPECT_EQ(messageRow(s), "Tempo 115 is too fast, decremented by ≥5");
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
}

struct CostlyPageCase {
  const char* name;
  int pageKey;
  int pageId;
  const char* message;
};

class LeavingACostlyPage : public ::testing::TestWithParam<CostlyPageCase> {};

// The Blink and Metronome pages live on other video pages than their ids, and the Blink page
// has no message line of its own: the reason must still reach the Main page, and the page
// switch must start from the page really shown.
TEST_P(LeavingACostlyPage, EndsOnTheMainPageWithTheReason) {
  const CostlyPageCase& c = GetParam();
  EngineSession s;
  s.enter("4 4 4 4", "120");
  s.tapExtended(c.pageKey);
  ASSERT_EQ(s.ctx.frame.page.currentPage, c.pageId);
  s.tap(' ');
  s.sim.setPassCost(kSlowPass);
  const PageState& page = s.ctx.frame.page;
  ASSERT_TRUE(s.runUntilTrue([&] { return page.currentPage != c.pageId; }, 40));
  EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorSlowPage");
  EXPECT_EQ(page.currentPage, 0);
  EXPECT_EQ(page.visiblePage, 0);
  EXPECT_EQ(page.visiblePageOverride, -1);
  EXPECT_EQ(s.textAt(0, 25, 1, 40), c.message);
  EXPECT_EQ(s.presetAt(0, 25, 1), 2);
  EXPECT_EQ(s.textAt(0, 14, 16, 3), "Off") << "the Main page is shown as it stands now";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LeavingACostlyPage,
    ::testing::Values(
        CostlyPageCase{"Blink", scan::F8, 8, " CPU too slow to display Blink page     "},
        CostlyPageCase{"Metronome", scan::F9, 9, " CPU too slow to display Metronome page "}),
    [](const auto& info) { return std::string(info.param.name); });

// A run at tempo 40 on a processor too slow even for that, up to the moment the tempo had
// to be given up: "CPU is too slow for this rhythm & tempo." at tempo 32.
void runUntilTooSlow(EngineSession& s) {
  s.enter("4 4 4 4", "40");
  s.tap(' ');
  // A beat at 40 lasts 1.5 s and at 32 about 1.9 s; its last rest 1.125 s or more.
  s.sim.setPassCost(0.75);
  CheckWatcher watch(s);
  const MessageLine& message = s.ctx.frame.message;
  EXPECT_TRUE(watch.runUntil([&] { return message.shownKey == "ErrorAdjust 40"; }, 60));
  EXPECT_EQ(messageRow(s), "Tempo  40 is too fast, decremented by ≥5");
  EXPECT_EQ(s.ctx.tempo.tempo, 35);
  EXPECT_TRUE(watch.runUntil([&] { return message.shownKey == "ErrorSlow"; }, 60));
  EXPECT_EQ(messageRow(s), "CPU is too slow for this rhythm & tempo.");
  EXPECT_EQ(s.ctx.tempo.tempo, 32);
}

void scriptKeysAt(EngineSession& s, double at, std::string_view text) {
  for (char c : text) {
    s.sim.scriptKey(at, host::SimulatedHost::keyFor(c));
    at += 0.005;
  }
}

TEST(LoadEscalation, BelowTempo37TheRhythmEntryReturnsOnceTheMessageHasExpired) {
  EngineSession s;
  runUntilTooSlow(s);
  ASSERT_FALSE(HasFailure());
  // The pass that showed the message may sleep on until its next note: time runs from the
  // moment it was shown.
  const double shownNow = s.sim.now() - clockSecondsSince(s.ctx, s.ctx.frame.message.shownAt);
  bool playingBeforeExpiry = false;
  bool entryAfterExpiry = false;
  s.sim.onTime(shownNow + 3.5, [&] {
    playingBeforeExpiry =
        s.ctx.engine.runState == RunState::Run && s.ctx.frame.message.shownKey == "ErrorSlow";
  });
  s.sim.onTime(shownNow + 6, [&] {
    entryAfterExpiry =
        s.ctx.frame.message.shownKey == "Input" && s.textAt(0, 9, 1, 13) == "Enter rhythm:";
  });
  scriptKeysAt(s, shownNow + 7, "3 3\r90\rn");
  s.runFor(9);
  EXPECT_TRUE(playingBeforeExpiry);
  EXPECT_TRUE(entryAfterExpiry);
  // The new rhythm is in, with the statistics on again for every tempo.
  EXPECT_EQ(s.ctx.rhythm.rhythmText, "3 3");
  EXPECT_EQ(s.ctx.tempo.tempo, 90);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Pause);
  EXPECT_EQ(s.ctx.load.statsSuppression, 0);
  EXPECT_EQ(s.ctx.load.statsThreshold, 256);
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorSlow");
}

// Beats so short that the escalation comes round again at tempo 32 before the message's four
// seconds are over: the time of the give-up still runs from the first message.
TEST(LoadEscalation, GivingUpIsNotPostponedByFurtherSlowChecksAtTheFloor) {
  EngineSession s;
  s.enter("1 1 1 1", "36");
  s.tap(' ');
  s.sim.setPassCost(0.3);
  const MessageLine& message = s.ctx.frame.message;
  ASSERT_TRUE(s.runUntilTrue([&] { return message.shownKey == "ErrorSlow"; }, 60));
  const double shownNow = s.sim.now();
  const float firstShownAt = message.shownAt;
  bool playingBeforeExpiry = false;
  bool entryAfterExpiry = false;
  s.sim.onTime(shownNow + 3.5, [&] {
    playingBeforeExpiry = s.ctx.engine.runState == RunState::Run &&
                          message.shownKey == "ErrorSlow" && message.shownAt == firstShownAt;
  });
  s.sim.onTime(shownNow + 6, [&] {
    entryAfterExpiry = message.shownKey == "Input" && s.textAt(0, 9, 1, 13) == "Enter rhythm:";
  });
  scriptKeysAt(s, shownNow + 7, "3 3\r90\rn");
  s.runFor(9);
  EXPECT_TRUE(playingBeforeExpiry);
  EXPECT_TRUE(entryAfterExpiry);
  EXPECT_EQ(s.ctx.rhythm.rhythmText, "3 3");
}

TEST(LoadEscalation, AKeypadTempoChangeCallsOffTheReturnToTheRhythmEntry) {
  EngineSession s;
  runUntilTooSlow(s);
  ASSERT_FALSE(HasFailure());
  s.sim.setPassCost(0);  // the user chose a tempo the processor manages
  s.pressKeypad('8', scan::Up);
  s.runFor(0.05);
  EXPECT_EQ(s.ctx.tempo.tempo, 42);
  EXPECT_EQ(s.ctx.frame.message.shownKey.rfind("StandardPage", 0), 0u)
      << s.ctx.frame.message.shownKey;
  EXPECT_EQ(messageRow(s), "               Main page                ");
  s.runFor(8);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
  EXPECT_EQ(s.ctx.rhythm.rhythmText, "4 4 4 4");
  EXPECT_NE(s.ctx.frame.message.shownKey, "Input");
}

struct FirstChecksCase {
  const char* name;
  const char* rhythm;
  std::size_t neutralChecks;  // the checks of a run's first beats, never slow
};

class FirstChecksOfARun : public ::testing::TestWithParam<FirstChecksCase> {};

TEST_P(FirstChecksOfARun, NeverCountAsSlow) {
  const FirstChecksCase& c = GetParam();
  EngineSession s;
  s.enter(c.rhythm, "120");
  s.sim.setPassCost(0.3);  // slow from the first beat on
  s.tap(' ', 0);
  CheckWatcher watch(s);
  ASSERT_TRUE(watch.runUntil([&] { return watch.margins.size() > c.neutralChecks; }, 10));
  for (std::size_t i = 0; i < c.neutralChecks; ++i) {
    EXPECT_EQ(watch.margins[i], 0) << "check " << i + 1;
  }
  // The first check that counts; a beat step the slow loop caught late may lower it further.
  EXPECT_LT(watch.margins[c.neutralChecks], 0) << "the first check that counts";
}

INSTANTIATE_TEST_SUITE_P(Bars, FirstChecksOfARun,
                         // The count is beats queued so far plus one: a bar of one beat gives 1, 2,
                         // 3, then 4; a bar of four gives 2 and 3 for its first two beats, then 4.
                         ::testing::Values(FirstChecksCase{"OneBeatBars", "4", 3},
                                           FirstChecksCase{"FourBeatBars", "4 4 4 4", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadKeys, MinusAndPlusWithTheirThresholds) {
  EngineSession s;
  s.enter("4 4 4 4", "120");
  s.tap(' ');
  s.runFor(2);
  const LoadState& load = s.ctx.load;

  // "-": off by hand, from the tempo now on.
  s.tap('-');
  EXPECT_GT(load.statsSuppression, 0);
  EXPECT_EQ(noticeRow(s, 20), "Statistics update ");
  EXPECT_EQ(noticeRow(s, 21), "manually disabled ");
  EXPECT_EQ(noticeRow(s, 22), "at tempo from 120.");

  // Below the threshold the good checks of a fast processor switch them on again.
  s.tapExtended(scan::Left);
  EXPECT_EQ(s.ctx.tempo.tempo, 119);
  s.runFor(3);
  EXPECT_EQ(load.statsSuppression, 0);
  EXPECT_EQ(s.textAt(0, 14, 16, 3), "─On");

  // Back at the threshold: off again, for the tempo.
  s.tapExtended(scan::Right);
  EXPECT_GT(load.statsSuppression, 0);
  EXPECT_EQ(noticeRow(s, 20), "Statistics update ");
  EXPECT_EQ(noticeRow(s, 21), "already suppressed");

  // A second "-" while off: off at every tempo, and no good check brings them back.
  s.tap('-');
  EXPECT_EQ(load.statsThreshold, 32);
  EXPECT_EQ(noticeRow(s, 22), "at tempo from  32.");
  s.tapExtended(scan::Down);
  EXPECT_EQ(s.ctx.tempo.tempo, 110);
  s.runFor(3);
  EXPECT_GT(load.statsSuppression, 0);
  EXPECT_EQ(s.textAt(0, 14, 16, 3), "Off");

  // "+": on at once, and no threshold any more.
  s.tap('+');
  EXPECT_EQ(load.statsSuppression, 0);
  EXPECT_EQ(load.statsThreshold, 256);
  EXPECT_EQ(s.textAt(0, 14, 16, 3), "─On");
  s.tapExtended(scan::Home);
  EXPECT_EQ(s.ctx.tempo.tempo, 220);
  s.runFor(2);
  EXPECT_EQ(load.statsSuppression, 0);
}

}  // namespace
}  // namespace rhythmate::testing
