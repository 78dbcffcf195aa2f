// Load supervision, operation by operation: the load check and its margin, the escalation
// steps, lowering the tempo, the statistics switch and its keys, and the message follow-up.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "core/engine_state.h"
#include "core/message_kinds.h"
#include "core/message_line.h"
#include "core/number_types.h"
#include "core/presets.h"
#include "core/rhythm_model.h"
#include "core/supervision_state.h"
#include "main_pages/main_page_fields.h"
#include "platform/cp437.h"
#include "supervision/load_supervision.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

// A run of a 4/4 bar at tempo 120 on the Main page, in the middle of its second bar.
class LoadTest : public ::testing::Test {
 protected:
  ProgramFixture f;
  // Two bars queued and beat 2 next put the run past its first three beats, which a check never
  // judges slow. Counted as (barsQueued - 1) * beatCount + nextBeat, this is beat 6, so a low idle
  // count in a test does lower the margin.
  void SetUp() override {
    f.ctx.rhythm.beatCount = 4;
    f.ctx.rhythm.barLength = 16;
    f.ctx.tempo.tempo = 120;
    f.ctx.engine.runState = RunState::Run;
    f.ctx.engine.barsQueued = 2;
    f.ctx.engine.nextBeat = 2;
  }
  // Replaces the idle passes and runs the real check. The margin and the suppression count stay in
  // the context, so repeated calls act like successive checks of one run.
  void check(float idlePasses) {
    f.ctx.load.idlePasses = idlePasses;
    checkLoad(f.ctx);
  }
  // Reads 18 columns from column 23 of page 0, the area where the suppression notice stands in
  // rows 19 to 23.
  std::string row(int r) { return f.textAt(0, r, 23, 18); }
  std::string messageRow() { return f.textAt(0, 25, 1, 40); }
};

// The sign of a margin tells the kind of the latest checks: above zero for good ones, below zero
// for slow ones, zero for neither.
struct MarginCase {
  const char* name;
  float barsQueued;
  int nextBeat;
  float idlePasses;
  int marginBefore;
  int marginAfter;
};

// What one load check judges: the margin, from the idle passes of a 4/4 run.
struct JudgedInterval {
  LoadState load;
  EngineState engine;
  RhythmModel rhythm;

  JudgedInterval() { rhythm.beatCount = 4; }
  // Each call overwrites all inputs, so one object can judge several unrelated intervals in turn.
  // The default of one queued note keeps the queue from counting as run dry, which leaves the idle
  // passes to decide.
  int judge(Single barsQueued, int nextBeat, Single idlePasses, int marginBefore,
            int queuedNotes = 1) {
    engine.barsQueued = barsQueued;
    engine.nextBeat = nextBeat;
    load.idlePasses = idlePasses;
    load.loadMargin = marginBefore;
    // The margin is stepped in place inside the load state, so the result has to be read back from
    // there.
    stepLoadMargin(load, engine, rhythm, queuedNotes);
    return load.loadMargin;
  }
};

class LoadMargin : public ::testing::TestWithParam<MarginCase> {};

TEST_P(LoadMargin, FollowsTheIdlePassesOfTheCheck) {
  const MarginCase& c = GetParam();
  JudgedInterval j;
  EXPECT_EQ(j.judge(c.barsQueued, c.nextBeat, c.idlePasses, c.marginBefore), c.marginAfter)
      << c.name;
}

// Three idle passes are the neutral point and clear the margin from either side. Fewer lower it
// and more raise it by one, but a change of sign starts afresh: 4 followed by a slow check gives
// -1, not 3. On the good side it stops at 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadMargin,
    ::testing::Values(MarginCase{"three passes from plus", 2, 2, 3, 5, 0},
                      MarginCase{"three passes from minus", 2, 2, 3, -2, 0},
                      MarginCase{"slow after good restarts at minus one", 2, 2, 2, 4, -1},
                      MarginCase{"slow after slow", 2, 2, 0, -2, -3},
                      MarginCase{"good after slow restarts at one", 2, 2, 4, -3, 1},
                      MarginCase{"good after good", 2, 2, 50, 8, 9},
                      MarginCase{"good stops at nine", 2, 2, 50, 9, 9},
                      // The first beats of a run: p = 2 and 3 are never slow.
                      MarginCase{"second beat of the run", 1, 2, 0, -2, 0},
                      MarginCase{"third beat of the run", 1, 3, 0, -2, 0},
                      MarginCase{"fourth beat of the run", 1, 4, 0, -2, -3}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "slow
      // after slow" becomes "slow_after_slow". Two cases must not end up with the same name.
      std::string name;
      for (char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
      return name;
    });

// With one beat to a bar the beat count equals the bar count. Bars 1 to 3 therefore clear the
// margin even with no idle pass, and bar 4 is the first to take it from -2 to -3.
TEST(LoadJudgement, SingleBeatBarsCountFromTheFourthBar) {
  JudgedInterval j;
  j.rhythm.beatCount = 1;
  for (Single bars : {1.0f, 2.0f, 3.0f}) EXPECT_EQ(j.judge(bars, 1, 0, -2), 0) << "bar " << bars;
  EXPECT_EQ(j.judge(4, 1, 0, -2), -3);
}

// A negative queue count means the queue ran dry and was refilled late: slow, however many
// idle passes there were.
TEST(LoadJudgement, AQueueThatRanDryIsSlowWhateverTheIdlePasses) {
  // The two calls differ only in the queue count. At 0 the 50 idle passes still raise 4 to 5, so
  // an empty queue alone is not slow; at -1 the same interval turns the margin to -1.
  JudgedInterval j;
  EXPECT_EQ(j.judge(2, 2, 50, 4, -1), -1);
  EXPECT_EQ(j.judge(2, 2, 50, 4, 0), 5);
}

struct LoadTempoCase {
  int tempo;
  Single actualTempo;
  int lowered;
};

class TempoForLoad : public ::testing::TestWithParam<LoadTempoCase> {};

// The result is the lower of the measured tempo and the old tempo less five, held at 32 or above.
// A measurement of 0 counts as none.
TEST_P(TempoForLoad, TheMeasuredTempoWrappedOrFiveLessAndNeverBelow32) {
  const LoadTempoCase& c = GetParam();
  EXPECT_EQ(tempoForLoad(c.tempo, c.actualTempo), c.lowered)
      << c.tempo << " measured at " << c.actualTempo;
}

// From 200, a measured 150 is taken as it is, while 196 would be too small a step and gives 195.
// 256 wraps to 0 and so counts as no measurement, again 195; 257 wraps to 1 and is raised to the
// floor of 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, TempoForLoad,
    ::testing::Values(LoadTempoCase{200, 150, 150}, LoadTempoCase{200, 0, 195},
                      LoadTempoCase{200, 196, 195},
                      // The shifted sum rounds halves to even: 140.5 and 141.5 both give 141.
                      LoadTempoCase{200, 140.5f, 141}, LoadTempoCase{200, 141.5f, 141},
                      // Beyond 256 the measurement wraps round: 257 counts as 1, 300 as 44.
                      LoadTempoCase{200, 256, 195}, LoadTempoCase{200, 257, 32},
                      LoadTempoCase{200, 300, 44}, LoadTempoCase{37, 0, 32},
                      LoadTempoCase{36, 0, 32}, LoadTempoCase{100, 20, 32}));

TEST_F(LoadTest, IdlePassesStartAgainAfterEachCheckButADebtIsKept) {
  check(17);
  EXPECT_EQ(f.ctx.load.idlePasses, 0);
  // A positive count is used up by its check, but a negative one is carried over, so the next
  // interval has to work it off before its own idle passes count.
  check(-1.4f);  // a forced collection charged more than the interval had
  EXPECT_FLOAT_EQ(f.ctx.load.idlePasses, -1.4f);
}

TEST_F(LoadTest, FourthSlowCheckSwitchesStatisticsOff) {
  // Three slow checks bring the margin to -3, one short of the -4 at which the statistics go off.
  for (int i = 0; i < 3; ++i) check(1);
  EXPECT_EQ(f.ctx.load.loadMargin, -3);
  EXPECT_EQ(f.ctx.load.statsSuppression, 0);
  check(1);
  EXPECT_EQ(f.ctx.load.loadMargin, -4);
  EXPECT_EQ(f.ctx.load.statsSuppression, 1);
  EXPECT_EQ(row(20), "CPU is too slow to");
  EXPECT_EQ(row(21), "update statistics ");
  EXPECT_EQ(row(22), "at tempo from 120.");
  // The tempo at which the statistics failed becomes the threshold; good checks can bring them
  // back only at a tempo below it.
  EXPECT_EQ(f.ctx.load.statsThreshold, 120);
  EXPECT_EQ(row(19), "──────────────────");
  EXPECT_EQ(row(23), "──────────────────");
  EXPECT_EQ(row(17), std::string(18, ' '));
  EXPECT_EQ(f.presetAt(0, 20, 23), kLabel);
  EXPECT_EQ(f.textAt(0, 14, 16, 3), "Off");
  EXPECT_EQ(f.presetAt(0, 14, 16), kAlert);
  EXPECT_EQ(f.textAt(0, 1, 1, 1), "*");
  EXPECT_TRUE(f.blinkAt(0, 1, 1));
  EXPECT_EQ(f.textAt(0, 16, 23, 18), "Beats   :        4");
  EXPECT_EQ(f.textAt(0, 18, 36, 5), "  c/m");
}

TEST_F(LoadTest, NegativeQueueCountIsShownWhenTheProcessorReasonSwitchesOff) {
  // A negative count takes the place of the lower rule of the notice in row 23, which the previous
  // test finds there when no such count is set.
  f.ctx.load.lastQueueCount = -3;
  suppressStatistics(f.ctx, SuppressionReason::Processor);
  EXPECT_EQ(row(23), "buggy PLAY(0):  -3");
  EXPECT_EQ(f.presetAt(0, 23, 23), kAlert);
}

TEST_F(LoadTest, SwitchingOffWhileIdleOnlyTurnsTheSwitch) {
  f.ctx.engine.runState = RunState::Pause;
  // The row is compared with its own earlier content, because outside a run the notice text is
  // prepared in the load state but not drawn. Only the switch on the page changes.
  const std::string before = row(20);
  suppressStatistics(f.ctx, SuppressionReason::Tempo);
  EXPECT_EQ(f.textAt(0, 14, 16, 3), "Off");
  EXPECT_EQ(row(20), before);
  EXPECT_EQ(f.ctx.load.suppressionNotice[1], "already suppressed");
}

TEST_F(LoadTest, CostlyPageIsLeftOnceStatisticsHaveBeenOffABeat) {
  // Both page fields are set, as the switch is decided from the current page while the assertions
  // at the end also require the visible page to stay put.
  f.ctx.frame.page.currentPage = 2;  // the Rhythm page
  f.ctx.frame.page.visiblePage = 2;
  f.ctx.load.loadMargin = -4;
  f.ctx.load.statsSuppression = 1;
  check(0);
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty()) << "not yet: statistics only just went off";

  f.ctx.load.statsSuppression = 2;
  check(0);
  EXPECT_EQ(f.ctx.frame.message.shownKey, "ErrorSlowPage");
  EXPECT_EQ(messageRow(), " CPU too slow to display Rhythm page    ");
  EXPECT_EQ(f.presetAt(0, 25, 1), kAlert);
  EXPECT_EQ(f.ctx.frame.keys.pendingKey, PendingKey::extended(68)) << "F10: the Main page";
  // Without this the Main page would announce its own name on row 25 and wipe out the reason for
  // the switch.
  EXPECT_FALSE(f.ctx.frame.page.showPageName);
  EXPECT_EQ(f.ctx.frame.page.savedPage, 0);
  EXPECT_EQ(f.ctx.frame.page.currentPage, 2) << "the switch itself is the key's work";
  EXPECT_EQ(f.ctx.frame.page.visiblePage, 2);
  EXPECT_EQ(f.ctx.frame.page.visiblePageOverride, -1);
}

// The margin and suppression count are those that make the Rhythm page give way, but the Main page
// is where that step leads, so no key is queued. A count of 2 is also too low for the tempo to be
// lowered.
TEST_F(LoadTest, MainPageIsNotLeft) {
  f.ctx.load.loadMargin = -4;
  f.ctx.load.statsSuppression = 2;
  check(0);
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty());
}

TEST_F(LoadTest, GoodChecksSwitchStatisticsBackOnBelowTheThreshold) {
  f.ctx.load.statsSuppression = 3;
  // The threshold equals the tempo of 120 here, and the tempo must be strictly below it. Raising
  // the threshold to 121 is the one change that lets the next good check switch the statistics on.
  f.ctx.load.statsThreshold = 120;
  f.ctx.load.loadMargin = 2;
  check(10);
  EXPECT_EQ(f.ctx.load.loadMargin, 3);
  EXPECT_EQ(f.ctx.load.statsSuppression, 3) << "not while the tempo is at the threshold";

  f.ctx.load.statsThreshold = 121;
  check(10);
  EXPECT_EQ(f.ctx.load.statsSuppression, 0);
  EXPECT_EQ(f.textAt(0, 14, 16, 3), "─On");
  // Column 17 holds the "O": the text that starts at column 16 begins with a line character.
  EXPECT_EQ(f.presetAt(0, 14, 17), kHighlight);
}

// A relief counts like a good check: -6 restarts at 1, and a second one gives 2. A suppression
// count above zero drops to 1 rather than 0, so the statistics stay off, yet the page step at 2
// and the tempo step at 4 must be reached again.
TEST_F(LoadTest, ReliefStepRestartsTheEscalation) {
  f.ctx.load.loadMargin = -6;
  f.ctx.load.statsSuppression = 7;
  reliefStep(f.ctx);
  EXPECT_EQ(f.ctx.load.loadMargin, 1);
  EXPECT_EQ(f.ctx.load.statsSuppression, 1);
  f.ctx.load.statsSuppression = 0;
  reliefStep(f.ctx);
  EXPECT_EQ(f.ctx.load.loadMargin, 2);
  EXPECT_EQ(f.ctx.load.statsSuppression, 0);
}

struct LoweringCase {
  int tempo;
  float actualTempo;
  int lowered;
  const char* messageKey;
  const char* message;
};

// LoadTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class LowerTempo : public LoadTest, public ::testing::WithParamInterface<LoweringCase> {};

TEST_P(LowerTempo, TakesTheMeasuredTempoOrFiveLess) {
  const LoweringCase& c = GetParam();
  f.ctx.tempo.tempo = c.tempo;
  f.ctx.stats.actualTempo = c.actualTempo;
  f.ctx.load.statsSuppression = 4;
  // Starting at 256, a threshold that no tempo here reaches, shows that lowering the tempo also
  // pulls the threshold down to the new tempo.
  f.ctx.load.statsThreshold = 256;
  lowerTempoForLoad(f.ctx);
  EXPECT_EQ(f.ctx.tempo.tempo, c.lowered);
  EXPECT_EQ(f.ctx.load.statsThreshold, c.lowered);
  EXPECT_EQ(f.ctx.frame.message.shownKey, c.messageKey);
  EXPECT_EQ(messageRow(), c.message);
  EXPECT_EQ(f.presetAt(0, 25, 1), kAlert);
  char threshold[24];
  std::snprintf(threshold, sizeof threshold, "at tempo from %3d.", c.lowered);
  EXPECT_EQ(row(22), threshold);
}

// The message key carries the old tempo, so each reduction has a key of its own. The choice of
// message turns between 37 and 36: 37 can still give up five and lands on 32, while 36 would fall
// to 31, is held at 32 and reports that the processor is too slow.
INSTANTIATE_TEST_SUITE_P(
    Cases, LowerTempo,
    ::testing::Values(
        LoweringCase{150, 140.4f, 140, "ErrorAdjust 150",
                     "Tempo 150 is too fast, decremented by ≥5"},
        LoweringCase{150, 0, 145, "ErrorAdjust 150", "Tempo 150 is too fast, decremented by ≥5"},
        LoweringCase{150, 147.6f, 145, "ErrorAdjust 150",
                     "Tempo 150 is too fast, decremented by ≥5"},
        // A measured tempo beyond 256 wraps round: 300 counts as 44.
        LoweringCase{100, 300, 44, "ErrorAdjust 100", "Tempo 100 is too fast, decremented by ≥5"},
        LoweringCase{40, 0, 35, "ErrorAdjust 40", "Tempo  40 is too fast, decremented by ≥5"},
        LoweringCase{37, 0, 32, "ErrorAdjust 37", "Tempo  37 is too fast, decremented by ≥5"},
        LoweringCase{36, 0, 32, "ErrorSlow", "CPU is too slow for this rhythm & tempo."},
        LoweringCase{36, 20, 32, "ErrorSlow", "CPU is too slow for this rhythm & tempo."}));

// The margin is past the limit in both checks, so the suppression count alone decides: 3 still
// waits and 4 lowers the tempo, here by five from 120 to 115.
TEST_F(LoadTest, EscalationLowersTheTempoWhenStatisticsHaveBeenOffThreeBeats) {
  f.ctx.load.loadMargin = -4;
  f.ctx.load.statsSuppression = 3;
  f.ctx.load.statsThreshold = 120;
  check(0);
  EXPECT_EQ(f.ctx.tempo.tempo, 120) << "off for two beats only";
  f.ctx.load.statsSuppression = 4;
  check(0);
  EXPECT_EQ(f.ctx.tempo.tempo, 115);
  EXPECT_EQ(f.ctx.frame.message.shownKey, "ErrorAdjust 120");
}

TEST_F(LoadTest, MinusKeyOnceThenTwice) {
  f.ctx.frame.keys.pendingKey = PendingKey::typed('-');
  f.ctx.frame.keys.keyRepeatCount = 1;
  minusKey(f.ctx);
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty());
  EXPECT_EQ(f.ctx.load.statsSuppression, 1);
  EXPECT_EQ(row(20), "Statistics update ");
  EXPECT_EQ(row(21), "manually disabled ");
  EXPECT_EQ(row(22), "at tempo from 120.");

  // The repeat count is still 1. What makes this press different is that the statistics are
  // already off, which moves the threshold from 120 down to 32, the lowest value the load
  // supervision sets a tempo to.
  f.ctx.frame.keys.pendingKey = PendingKey::typed('-');
  minusKey(f.ctx);
  EXPECT_EQ(f.ctx.load.statsThreshold, 32);
  EXPECT_EQ(row(22), "at tempo from  32.");
}

TEST_F(LoadTest, MinusKeyHeldSwitchesOffForAllTempi) {
  f.ctx.frame.keys.pendingKey = PendingKey::typed('-');
  // More than one repeat in a single call has the effect of two separate presses, even though the
  // statistics were still on.
  f.ctx.frame.keys.keyRepeatCount = 4;
  minusKey(f.ctx);
  EXPECT_EQ(f.ctx.load.statsThreshold, 32);
  EXPECT_EQ(row(22), "at tempo from  32.");
}

TEST_F(LoadTest, MinusKeyWhileIdleLowersTheThresholdWithoutDrawingIt) {
  f.ctx.engine.runState = RunState::Pause;
  f.ctx.load.statsSuppression = 1;
  f.ctx.load.statsThreshold = 120;
  // Kept for comparison, as outside a run the threshold changes in the load state while the notice
  // on the screen stays as it was.
  const std::string before = row(22);
  f.ctx.frame.keys.pendingKey = PendingKey::typed('-');
  minusKey(f.ctx);
  EXPECT_EQ(f.ctx.load.statsThreshold, 32);
  EXPECT_EQ(row(22), before);
}

TEST_F(LoadTest, PlusKeySwitchesOnAtAnyTempoAndLiftsTheThreshold) {
  f.ctx.load.statsSuppression = 5;
  // At tempo 120 this threshold would keep good checks from switching the statistics on; the key
  // overrides it and then lifts it to 256, so that the next good checks are not held back either.
  f.ctx.load.statsThreshold = 100;  // below the tempo that caused the suppression
  f.ctx.load.loadMargin = -2;
  f.ctx.frame.keys.pendingKey = PendingKey::typed('+');
  plusKey(f.ctx);
  EXPECT_EQ(f.ctx.load.statsSuppression, 0);
  EXPECT_EQ(f.ctx.load.statsThreshold, 256);
  EXPECT_EQ(f.ctx.load.loadMargin, 1);
  EXPECT_EQ(f.textAt(0, 14, 16, 3), "─On");
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty());
}

struct CollectionWarningCase {
  int beatCount;
  int statsSuppression;
  int loadMargin;
  bool warned;
};

class CollectionWarning : public LoadTest,
                          public ::testing::WithParamInterface<CollectionWarningCase> {};

// The warning needs more than 64 beats in the bar, statistics that are off, and a margin of zero
// or more. The first case meets all three, and each of the others breaks exactly one.
TEST_P(CollectionWarning, OnlyForLongBarsWithStatisticsOffAndNoDeficit) {
  const CollectionWarningCase& c = GetParam();
  f.ctx.rhythm.beatCount = c.beatCount;
  f.ctx.load.statsSuppression = c.statsSuppression;
  f.ctx.load.loadMargin = c.loadMargin;
  // The row is saved first, since a case without a warning must leave the message line as it was,
  // whatever it held.
  const std::string before = messageRow();
  warnCollection(f.ctx);
  EXPECT_EQ(f.ctx.frame.message.shownKey == "ErrorGC", c.warned);
  EXPECT_EQ(messageRow(), c.warned ? "   Garbage Collection may cause delay.  " : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectionWarning,
                         ::testing::Values(CollectionWarningCase{65, 2, 0, true},
                                           CollectionWarningCase{64, 2, 0, false},
                                           CollectionWarningCase{65, 0, 0, false},
                                           CollectionWarningCase{65, 2, -1, false}));

TEST_F(LoadTest, FreeMemoryLine) {
  showFreeMemory(f.ctx);
  EXPECT_EQ(row(17), "Free Mem:  65535 b");
  EXPECT_EQ(f.presetAt(0, 17, 23), kLabel);
}

TEST_F(LoadTest, ExpiredSlowMessageReturnsToTheRhythmEntry) {
  // Requesting only hands the message over with its four seconds; it is shown by the separate
  // call, and its time runs from there.
  requestMessage(f.ctx, "ErrorSlow", cp437("CPU is too slow for this rhythm & tempo."), 4, kWarning,
                 kAlert);
  showMessage(f.ctx);
  // The two steps stop at 3.9 and 4.1 seconds, just either side of the four-second life. The
  // follow-up does not open the rhythm entry itself but queues an "R" for the key handling to act
  // on.
  f.sim.advance(3.9);
  messageFollowUp(f.ctx);
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty());
  f.sim.advance(0.2);
  messageFollowUp(f.ctx);
  EXPECT_EQ(f.ctx.frame.keys.pendingKey, PendingKey::typed('R'));
}

TEST_F(LoadTest, ExpiredErrorWhileStatisticsAreOffBringsThePageNameBack) {
  f.ctx.load.statsSuppression = 2;
  f.ctx.engine.runState = RunState::Pause;
  requestMessage(f.ctx, "ErrorGC", cp437("   Garbage Collection may cause delay.  "), 4, kWarning,
                 kAlert);
  showMessage(f.ctx);
  f.sim.advance(4.1);
  messageFollowUp(f.ctx);
  // Searching backwards from position 0 makes this a test of the prefix, so whatever follows
  // "StandardPage" in the key does not matter.
  EXPECT_EQ(f.ctx.frame.message.shownKey.rfind("StandardPage", 0), 0u)
      << f.ctx.frame.message.shownKey;
}

TEST_F(LoadTest, KeypadTempoChangeCallsOffTheReturnToTheRhythmEntry) {
  f.ctx.load.statsSuppression = 4;
  f.ctx.load.statsThreshold = 32;
  requestMessage(f.ctx, "ErrorSlow", cp437("CPU is too slow for this rhythm & tempo."), 4, kWarning,
                 kAlert);
  showMessage(f.ctx);
  f.ctx.tempo.tempo = 32;
  // From -5 the first relief restarts the margin at 1 and the second makes it 2, the value
  // expected below.
  f.ctx.load.loadMargin = -5;
  f.ctx.frame.keys.pendingKey = PendingKey::extended(80);
  afterKeypadTempo(f.ctx);
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty());
  // The tempo redraw relieves the margin too; the call-off raises it once more.
  EXPECT_EQ(f.ctx.load.loadMargin, 2);
  EXPECT_NE(f.ctx.frame.message.shownKey, "ErrorSlow");
  // Five seconds outlast the message's four. Had the slow message still been in place, this
  // follow-up would queue the "R" for the rhythm entry.
  f.sim.advance(5);
  messageFollowUp(f.ctx);
  EXPECT_TRUE(f.ctx.frame.keys.pendingKey.empty());
}

// The kinds of message that the statistics switch holds back.
struct GateCase {
  int kind;
  RunState runState;
  int statsSuppression;
  bool shown;
};

class MessageGateWithStatistics : public LoadTest,
                                  public ::testing::WithParamInterface<GateCase> {};

// Kind 2 appears only in a run with statistics on. Kind 4 is held back in a run with statistics
// off but passes when paused. Kinds 6 and 8 pass even in a run with statistics off.
TEST_P(MessageGateWithStatistics, ShowsOnlyTheKindsThatMayAppear) {
  const GateCase& c = GetParam();
  f.ctx.engine.runState = c.runState;
  f.ctx.load.statsSuppression = c.statsSuppression;
  requestMessage(f.ctx, "ErrorProbe", std::string(40, 'x'), 4, static_cast<MessageKind>(c.kind),
                 kAlert);
  showMessage(f.ctx);
  EXPECT_EQ(f.ctx.frame.message.shownKey == "ErrorProbe", c.shown)
      << "kind " << c.kind << " state " << c.runState << " suppression " << c.statsSuppression;
  // The key and the row are checked separately, because a message that is held back must leave
  // neither its key nor its text behind.
  EXPECT_EQ(messageRow() == std::string(40, 'x'), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageGateWithStatistics,
    ::testing::Values(GateCase{2, RunState::Run, 0, true}, GateCase{2, RunState::Run, 3, false},
                      GateCase{2, RunState::Pause, 0, false}, GateCase{4, RunState::Run, 0, true},
                      GateCase{4, RunState::Run, 3, false}, GateCase{4, RunState::Pause, 3, true},
                      GateCase{6, RunState::Run, 3, true}, GateCase{8, RunState::Run, 3, true}));

TEST(TooFastWarning, PadNumberTakesTheLastCharacters) {
  EXPECT_EQ(padNumber(7, 3, ' '), "  7");
  EXPECT_EQ(padNumber(255, 3, ' '), "255");
  EXPECT_EQ(padNumber(-5, 3, ' '), " -5");
  // The number keeps a leading place for its sign, a blank when it is not negative, and the
  // padding goes in front of that. With zeros as padding, 12 becomes "0 12" rather than "0012",
  // since the last four characters of "0000 12" are taken.
  EXPECT_EQ(padNumber(12, 4, '0'), "0 12");
}

}  // namespace
}  // namespace rhythmate
