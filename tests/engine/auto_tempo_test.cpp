/*
 * Covers the two mechanisms that move the tempo during a run: the automatic change, which adds or
 * subtracts an amount per beat or per bar, and the correction, which offsets the tempo sent to the
 * music queue until the measured tempo meets the set one. Some tests work on bare state structures
 * to pin the arithmetic; others drive a session with key commands and main loop passes and read
 * the Main page. The set tempo, the correction and the text sent to the queue are separate values,
 * the text being the sum of the first two. Both mechanisms respect the limits 32 and 255, and
 * landing exactly on a limit does not count as passing it.
 */
#include "engine/auto_tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "engine/run_states.h"
#include "engine/tempo_control.h"
#include "frame/main_loop.h"
#include "main_pages/main_page_due.h"
#include "main_pages/main_page_fields.h"
#include "platform/key_characters.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

// Two keys make one command, and the command is a toggle: a second call turns the correction off
// again and drops its value.
void switchCorrection(EngineSession& s) {
  s.command(kEscape);
  s.command(kCtrlC);
}

struct StepCase {
  const char* name;
  int tempo;
  int change;  // 1 accelerando, -1 rallentando, 0 constant
  int amount;
  bool perBeat;
  bool lastBeatOfBar;
  bool stepped;
  // May lie one beyond a limit, 31 or 256, so that the clamp can tell a tempo that passed the
  // limit from one that landed on it.
  int afterStep;  // before the clamp
  int applied;    // after the clamp
  bool clamped;
};

class AutoChangeSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AutoChangeSteps, MoveTheTempoByTheAmountAndStopOnlyBeyondALimit) {
  const StepCase& c = GetParam();
  TempoState tempo;
  tempo.tempo = c.tempo;
  AutoTempoState change;
  change.autoChange = c.change;
  change.autoAmount = c.amount;
  change.autoPerBeat = c.perBeat;
  // The step and the clamp are separate calls, made in this order: the step leaves the value one
  // too far, and the clamp brings it back and reports that it had to.
  EXPECT_EQ(stepAutoChange(tempo, change, c.lastBeatOfBar), c.stepped);
  EXPECT_EQ(tempo.tempo, c.afterStep);
  EXPECT_EQ(clampTempo(tempo), c.clamped);
  EXPECT_EQ(tempo.tempo, c.applied);
}

// A large step is cut to one beyond the limit: 200 + 99 = 299 becomes 256, and 50 - 50 = 0 becomes
// 31. The clamp then gives 255 and 32.
INSTANTIATE_TEST_SUITE_P(
    Steps, AutoChangeSteps,
    ::testing::Values(
        StepCase{"PerBeatAfterAnyBeat", 100, 1, 2, true, false, true, 102, 102, false},
        StepCase{"PerBarWaitsForTheLastBeat", 100, 1, 5, false, false, false, 100, 100, false},
        StepCase{"PerBarAtTheLastBeat", 100, 1, 5, false, true, true, 105, 105, false},
        StepCase{"RallentandoPerBeat", 100, -1, 3, true, true, true, 97, 97, false},
        StepCase{"ConstantNeverSteps", 100, 0, 5, true, true, false, 100, 100, false},
        StepCase{"AmountZeroHolds", 100, 1, 0, true, true, false, 100, 100, false},
        StepCase{"AccelerandoOntoTheTop", 250, 1, 5, true, false, true, 255, 255, false},
        StepCase{"AccelerandoOneBeyondTheTop", 251, 1, 5, true, false, true, 256, 255, true},
        StepCase{"AccelerandoFarBeyondTheTop", 200, 1, 99, true, false, true, 256, 255, true},
        StepCase{"RallentandoOntoTheBottom", 37, -1, 5, true, false, true, 32, 32, false},
        StepCase{"RallentandoOneBeyondTheBottom", 36, -1, 5, true, false, true, 31, 32, true},
        StepCase{"RallentandoLandingOnZero", 50, -1, 50, true, false, true, 31, 32, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoTempo, AccelerandoPerBarReachesTheTopClampsAndStops) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  // The change is per beat after a rhythm is accepted, so one press selects per bar.
  s.command('b');  // a step per bar
  s.command('5');
  s.command('>');
  EXPECT_EQ(s.textAt(0, 18, 14, 8), "Increase");
  EXPECT_EQ(s.presetAt(0, 18, 14), 4);
  EXPECT_EQ(s.textAt(0, 19, 15, 7), " 5/Bar ");
  EXPECT_EQ(s.presetAt(0, 19, 16), 4);
  EXPECT_EQ(s.presetAt(0, 19, 17), 3);

  s.command(' ');
  std::vector<float> measured;  // the tempo each completed bar was played at
  bool sawClampShown = false;
  const double limit = s.sim.now() + 60;
  // The time limit ends the loop should the change not stop by itself; the assertion after the
  // loop then reports it.
  while (s.ctx.autoTempo.autoChange != 0 && s.sim.now() < limit) {
    const float bar = s.ctx.engine.barNumber;
    mainLoopPass(s.ctx);
    // The measured tempo belongs to the bar just completed, so it is read in the pass that moves
    // the bar number. The first move, up to bar 1, completes no bar and is skipped.
    if (s.ctx.engine.barNumber != bar && bar >= 1) measured.push_back(s.ctx.stats.actualTempo);
  }
  ASSERT_EQ(s.ctx.autoTempo.autoChange, 0);
  // Bars 1 to 27 played at 120, 125, ..., 250; bar 28 at 255 is still playing.
  ASSERT_EQ(measured.size(), 27u);
  for (std::size_t i = 0; i < measured.size(); ++i) {
    EXPECT_NEAR(measured[i], 120 + 5 * static_cast<float>(i), 1.5) << "bar " << i + 1;
  }
  EXPECT_EQ(s.ctx.engine.barNumber, 28);
  EXPECT_EQ(s.ctx.tempo.tempo, 255);
  EXPECT_TRUE(s.ctx.tempo.tempoClamped);
  // Preset 2 on the tempo field is the alert colour of a clamped tempo.
  sawClampShown = s.presetAt(0, 21, 16) == 2;
  EXPECT_TRUE(sawClampShown);
  EXPECT_EQ(s.textAt(0, 18, 14, 8), "Constant");
  EXPECT_EQ(s.presetAt(0, 18, 14), 3);
  EXPECT_TRUE(s.ctx.autoTempo.autoSuffix.empty());

  // The tempo stays at the top; the next bar start clears the clamp mark.
  ASSERT_TRUE(s.runUntilTrue([&] { return s.ctx.engine.barNumber == 31; }, 5.0));
  EXPECT_EQ(s.ctx.tempo.tempo, 255);
  EXPECT_FALSE(s.ctx.tempo.tempoClamped);
  EXPECT_NEAR(s.ctx.stats.actualTempo, 255, 1.5);
}

TEST(AutoTempo, ARallentandoThatLandsOnZeroStopsAtTheBottom) {
  EngineSession s;
  s.accept("4 4 4 4", 100);
  s.command('b');
  // Written directly, because a digit key in set mode gives amounts of one digit.
  s.ctx.autoTempo.autoAmount = 50;  // 100, 50, then a step to 0
  s.command('<');
  s.command(' ');
  std::vector<int> tempi;
  const double limit = s.sim.now() + 20;
  while (s.ctx.autoTempo.autoChange != 0 && s.sim.now() < limit) {
    const int before = s.ctx.tempo.tempo;
    mainLoopPass(s.ctx);
    // Compares the tempo before and after a whole pass. The intermediate 31 does not appear in the
    // list because step and clamp happen within one pass.
    if (s.ctx.tempo.tempo != before) tempi.push_back(s.ctx.tempo.tempo);
  }
  // Not 120, the tempo of a rhythm entered without one.
  EXPECT_EQ(tempi, (std::vector<int>{50, 32}));
  EXPECT_TRUE(s.ctx.tempo.tempoClamped);
  EXPECT_EQ(s.ctx.autoTempo.autoChange, 0);
  EXPECT_EQ(s.textAt(0, 18, 14, 8), "Constant");
  EXPECT_EQ(s.presetAt(0, 18, 14), 3);
}

TEST(AutoTempo, AccelerandoPerBeatStepsAfterEveryQueuedBeat) {
  EngineSession s;
  s.accept("4 4 4 4", 100);
  s.command('2');
  s.command('.');
  EXPECT_EQ(s.textAt(0, 19, 15, 7), " 2/Beat");
  s.command(' ');
  const double start = s.sim.now();
  std::vector<int> tempoAfterBeat;
  while (tempoAfterBeat.size() < 8 && s.sim.now() < start + 10) {
    const float queuedBefore = s.ctx.engine.barsQueued;
    const int nextBefore = s.ctx.engine.nextBeat;
    mainLoopPass(s.ctx);
    // A queued beat shows as a move of either counter, which is how the loop finds the passes that
    // took a step.
    if (s.ctx.engine.nextBeat != nextBefore || s.ctx.engine.barsQueued != queuedBefore) {
      tempoAfterBeat.push_back(s.ctx.tempo.tempo);
    }
  }
  // After beat k is queued the tempo stands at 100 + 2k, so the step made after a beat applies
  // from the next beat on.
  EXPECT_EQ(tempoAfterBeat, (std::vector<int>{102, 104, 106, 108, 110, 112, 114, 116}));

  // Each beat sounded at the tempo in force when it was queued: beat k at 100 + 2(k - 1).
  s.runFor(0.5);
  std::vector<double> onsets;
  for (double t : s.onsetTimes()) {
    // The small margin keeps an onset that falls exactly on the start despite rounding.
    if (t >= start - 1e-9) onsets.push_back(t);
  }
  // Five notes sound per crotchet here, so the starts of beats 1 to 8 are onsets 0, 5, ... 35, and
  // 36 onsets are needed.
  ASSERT_GE(onsets.size(), 36u);
  for (int beat = 0; beat < 7; ++beat) {
    const double expected = 60.0 / (100 + 2 * beat);
    // The first beat lasts 60 / 100 = 0.6 seconds and the seventh 60 / 112, about 0.536. The
    // tolerance is two frames at 48000 per second.
    EXPECT_NEAR(onsets[5 * (beat + 1)] - onsets[5 * beat], expected, 2.0 / 48000)
        << "beat " << beat + 1;
  }
}

TEST(AutoTempo, AnAmountOfZeroChangesNothingAndANewRhythmResetsTheChange) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  s.command('0');
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 0);
  s.command('>');
  EXPECT_EQ(s.textAt(0, 19, 15, 2), " 0");
  s.command(' ');
  // A bar at 120 lasts 2 seconds, so 4.5 seconds ends within bar 3.
  s.runFor(4.5);
  EXPECT_EQ(s.ctx.engine.barNumber, 3);
  EXPECT_EQ(s.ctx.tempo.tempo, 120);
  // An amount of zero holds the tempo but leaves the accelerando switched on.
  EXPECT_EQ(s.ctx.autoTempo.autoChange, 1);

  s.command(' ');
  s.command(' ');
  s.command(' ');  // cancelled
  // These keys move the settings away from their defaults, so the checks after the new rhythm
  // prove a reset and not just untouched values.
  s.command('b');
  s.command('=');
  switchCorrection(s);
  s.command('}', 3);
  s.accept("3 3", 90);
  const AutoTempoState& autoTempo = s.ctx.autoTempo;
  EXPECT_EQ(autoTempo.autoChange, 0);
  EXPECT_EQ(autoTempo.autoAmount, 1);
  EXPECT_TRUE(autoTempo.autoPerBeat);
  EXPECT_EQ(autoTempo.digitMode, 0);
  EXPECT_FALSE(autoTempo.correctionOn);
  EXPECT_EQ(autoTempo.tempoCorrection, 0);
  // The plain 90: the three added by the brace key is gone from the text as well.
  EXPECT_EQ(s.ctx.tempo.tempoText, "90");
  EXPECT_EQ(s.textAt(0, 18, 14, 8), "Constant");
  EXPECT_EQ(s.textAt(0, 19, 15, 7), " 1/Beat");
  // The digit mode is back to set, and the page says so, not the add mode of before.
  EXPECT_EQ(s.textAt(0, 19, 14, 1), "=");
  EXPECT_EQ(s.presetAt(0, 19, 14), 3);
}

// One digit key in one mode: mode 0 sets the amount, 1 adds to it and -1 subtracts from it, with
// the result held within 0 to 99. For example 95 + 9 = 104 gives 99, and 3 - 9 = -6 gives 0.
struct DigitCase {
  const char* name;
  int mode;
  int amount;
  int digit;
  int expected;
  const char* field;  // the amount field afterwards: not redrawn when nothing changed
};

class AmountDigits : public ::testing::TestWithParam<DigitCase> {};

TEST_P(AmountDigits, SetAddOrSubtractWithinZeroTo99) {
  const DigitCase& c = GetParam();
  EngineSession s;
  s.accept("4 4 4 4", 120);
  // Writing the state directly leaves the screen at " 1" from the accepted rhythm. That is why
  // setting 7 over 7, which changes nothing, still reads " 1" afterwards.
  s.ctx.autoTempo.digitMode = c.mode;
  s.ctx.autoTempo.autoAmount = c.amount;
  amountDigit(s.ctx, c.digit);
  drawDueMainPageFields(s.ctx);  // as the key dispatch does once the command is over
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, c.expected);
  EXPECT_EQ(s.textAt(0, 19, 15, 2), c.field);

  zeroAmount(s.ctx);             // "0" clears the amount in every mode
  drawDueMainPageFields(s.ctx);  // as the key dispatch does once the command is over
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 0);
  EXPECT_EQ(s.textAt(0, 19, 15, 2), " 0");
}

INSTANTIATE_TEST_SUITE_P(Modes, AmountDigits,
                         ::testing::Values(DigitCase{"SetTakesTheDigit", 0, 1, 7, 7, " 7"},
                                           DigitCase{"SetTheSameDigit", 0, 7, 7, 7, " 1"},
                                           DigitCase{"AddSums", 1, 10, 5, 15, "15"},
                                           DigitCase{"AddStopsAt99", 1, 95, 9, 99, "99"},
                                           DigitCase{"SubtractTakesAway", -1, 20, 4, 16, "16"},
                                           DigitCase{"SubtractStopsAtZero", -1, 3, 9, 0, " 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoTempo, MainRowDigitsChangeTheAmountWhileKeypadDigitsStayTempoKeys) {
  EngineSession s;
  s.enter("4 4 4 4", "120");
  // The equals keys in the list take the mode from set to add, to subtract and back to set: 7,
  // then 7 + 9 = 16, then 16 - 9 = 7, then 7 - 9 held at 0, then 5 set afresh.
  const struct {
    char key;
    int amount;
    const char* field;
  } steps[] = {{'7', 7, " 7"}, {'=', 7, " 7"}, {'9', 16, "16"}, {'=', 16, "16"},
               {'9', 7, " 7"}, {'9', 0, " 0"}, {'=', 0, " 0"},  {'5', 5, " 5"}};
  for (const auto& step : steps) {
    s.tap(step.key);
    EXPECT_EQ(s.ctx.autoTempo.autoAmount, step.amount) << "after " << step.key;
    EXPECT_EQ(s.textAt(0, 19, 15, 2), step.field) << "after " << step.key;
  }
  // The same character as the main-row digit, told apart by its scan code: it changes the tempo
  // and leaves the amount at 5.
  s.pressKeypad('9', scan::PgUp);
  s.runFor(0.05);
  EXPECT_EQ(s.ctx.tempo.tempo, 180);
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 5);
  s.pressKeypad('0', scan::Insert);  // keypad 0: not the amount key
  s.runFor(0.05);
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 5);
  s.tap('0');
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 0);
  EXPECT_EQ(s.ctx.tempo.tempo, 180);
}

TEST(AutoTempo, TheAmountIsNotRedrawnWhileAnotherKeyWaits) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  // A key still waiting to be handled holds back the drawing. The amount itself changes at once,
  // and the field keeps the old figure.
  s.ctx.guard.collectedKey = PendingKey::typed('7');
  amountDigit(s.ctx, 7);
  drawDueMainPageFields(s.ctx);  // as the key dispatch does once the command is over
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 7);
  EXPECT_EQ(s.textAt(0, 19, 15, 2), " 1");
}

TEST(AutoTempo, TheEqualsKeyCyclesSetAddSubtract) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  const struct {
    int mode;
    const char* shown;
    int preset;
  } steps[] = {{1, "+", 4}, {-1, "-", 5}, {0, "=", 3}};
  for (const auto& step : steps) {
    s.command('=');
    EXPECT_EQ(s.ctx.autoTempo.digitMode, step.mode);
    EXPECT_EQ(s.textAt(0, 19, 14, 1), step.shown);
    EXPECT_EQ(s.presetAt(0, 19, 14), step.preset);
  }
}

// A change direction, one key and the direction after it: 1 is accelerando, -1 rallentando and 0
// constant.
struct DirectionCase {
  int before;
  char key;
  int after;
};

class DirectionKeys : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionKeys, StartStopOrLeaveTheChange) {
  const DirectionCase& c = GetParam();
  EngineSession s;
  s.accept("4 4 4 4", 120);
  if (c.before == 1) startAccelerando(s.ctx);
  if (c.before == -1) startRallentando(s.ctx);
  s.command(c.key);
  EXPECT_EQ(s.ctx.autoTempo.autoChange, c.after);
  const char* label = c.after == 1 ? "Increase" : c.after == -1 ? "Decrease" : "Constant";
  EXPECT_EQ(s.textAt(0, 18, 14, 8), label);
  const char* suffix = c.after == 1 ? " e Accellerando" : c.after == -1 ? " e Rallentando" : "";
  EXPECT_EQ(s.ctx.autoTempo.autoSuffix, suffix);
}

// The angle brackets move one place towards their own direction and stay there when pressed again.
// The full stop and the comma act as switches: a change in progress, in either direction, goes
// back to constant, and from constant they start their own.
INSTANTIATE_TEST_SUITE_P(Keys, DirectionKeys,
                         ::testing::Values(DirectionCase{-1, '>', 0}, DirectionCase{0, '>', 1},
                                           DirectionCase{1, '>', 1}, DirectionCase{-1, '.', 0},
                                           DirectionCase{0, '.', 1}, DirectionCase{1, '.', 0},
                                           DirectionCase{1, '<', 0}, DirectionCase{0, '<', -1},
                                           DirectionCase{-1, '<', -1}, DirectionCase{1, ',', 0},
                                           DirectionCase{0, ',', -1}, DirectionCase{-1, ',', 0}));

TEST(AutoTempo, TheBKeySwitchesBetweenPerBeatAndPerBar) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  s.command('B');
  EXPECT_FALSE(s.ctx.autoTempo.autoPerBeat);
  // The trailing blank matters: it covers the last letter of the longer "/Beat".
  EXPECT_EQ(s.textAt(0, 19, 17, 5), "/Bar ");
  EXPECT_EQ(s.presetAt(0, 19, 17), 3);
  EXPECT_EQ(s.presetAt(0, 19, 21), 1);
  s.command('b');
  EXPECT_EQ(s.textAt(0, 19, 17, 5), "/Beat");
  EXPECT_EQ(s.presetAt(0, 19, 17), 1);
}

TEST(AutoTempo, WhileIdleAClampDoesNotStopTheChange) {
  EngineSession s;
  s.accept("4 4 4 4", 250);
  startAccelerando(s.ctx);
  // Sets a tempo beyond the limit by hand and applies it without a run. The clamp works as usual,
  // but the accelerando stays on, unlike during a run, where reaching beyond the limit ends it.
  s.ctx.tempo.tempo = 260;
  applyTempo(s.ctx);
  EXPECT_EQ(s.ctx.tempo.tempo, 255);
  EXPECT_TRUE(s.ctx.tempo.tempoClamped);
  EXPECT_EQ(s.ctx.autoTempo.autoChange, 1);
  EXPECT_EQ(s.textAt(0, 18, 14, 8), "Increase");
}

// One correction as queueNext makes it at beat 1 of an odd bar, with the measured tempo.
void correctAfterBar(EngineSession& s, float barsQueued, float measured) {
  // Supplies the two inputs of a correction by hand, so a test can choose the bar and the
  // measurement without playing anything.
  s.ctx.engine.barsQueued = barsQueued;
  s.ctx.stats.actualTempo = measured;
  correctTempo(s.ctx);
}

TEST(AutoTempo, TheCorrectionRunsEverySecondBarAndOnlyWhenOn) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  correctAfterBar(s, 2, 110);
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 0);  // off
  switchCorrection(s);
  EXPECT_EQ(s.textAt(0, 18, 28, 3), "Cor");
  EXPECT_EQ(s.presetAt(0, 18, 28), 5);
  correctAfterBar(s, 3, 110);
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 0);  // not its bar
  correctAfterBar(s, 2, 116.5f);                  // d = 3.5: one for the sign and one third
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 2);
  // The text is the set tempo plus the correction, 120 + 2, while the set tempo itself stays at
  // 120.
  EXPECT_EQ(s.ctx.tempo.tempoText, "122");
  EXPECT_EQ(s.ctx.autoTempo.correctionStep, 2);
  // The difference is taken from the set tempo of 120, not from the 122 being sent. The move
  // wanted is -1 - 9.1 / 3, about -4, which would take +2 to -2; the step of 2 stops it at 0.
  correctAfterBar(s, 4, 129.1f);  // d = -9.1 asks for -2, but one step moves at most 2
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 0);
  EXPECT_EQ(s.ctx.autoTempo.correctionStep, 2);
  correctAfterBar(s, 6, 120.6f);  // below one crotchet per minute: no change, the step shrinks
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 0);
  EXPECT_EQ(s.ctx.autoTempo.correctionStep, 1);
  EXPECT_EQ(s.ctx.tempo.tempoText, "120");
}

// The correction's arithmetic on its own state: the set tempo, the measurement, the bar.
struct Steering {
  AutoTempoState autoTempo;
  TempoState tempo;
  EngineState engine;
  BarStatistics stats;

  Steering() {
    tempo.tempo = 120;
    autoTempo.correctionOn = true;
  }
  bool afterBar(Single barsQueued, Single measured) {
    engine.barsQueued = barsQueued;
    stats.actualTempo = measured;
    // False means that the correction is off or that this is not its bar, and then the limit and
    // the shown value must stay untouched.
    if (!steerCorrection(autoTempo, tempo, engine, stats)) return false;
    // As applyCorrection goes on: the limit, then the field drawn takes the correction as shown.
    limitCorrection(autoTempo, tempo);
    autoTempo.shownCorrection = autoTempo.tempoCorrection;
    return true;
  }
};

TEST(AutoTempo, TheCorrectionStepsTowardTheMeasuredTempoInShrinkingSteps) {
  Steering s;
  // Same measurements as in the session test above, here with the return value, which tells a bar
  // without a correction from a correction that changes nothing.
  s.autoTempo.correctionOn = false;
  EXPECT_FALSE(s.afterBar(2, 110));
  s.autoTempo.correctionOn = true;
  EXPECT_FALSE(s.afterBar(3, 110));  // not its bar
  EXPECT_EQ(s.autoTempo.tempoCorrection, 0);
  EXPECT_TRUE(s.afterBar(2, 116.5f));  // d = 3.5: one for the sign and one third
  EXPECT_EQ(s.autoTempo.tempoCorrection, 2);
  EXPECT_EQ(s.autoTempo.correctionStep, 2);
  EXPECT_TRUE(s.afterBar(4, 129.1f));  // d = -9.1 asks for -2, but one step moves at most 2
  EXPECT_EQ(s.autoTempo.tempoCorrection, 0);
  EXPECT_EQ(s.autoTempo.correctionStep, 2);
  EXPECT_TRUE(s.afterBar(6, 120.6f));  // below one crotchet per minute: no change, the step shrinks
  EXPECT_EQ(s.autoTempo.tempoCorrection, 0);
  EXPECT_EQ(s.autoTempo.correctionStep, 1);
}

struct LimitCase {
  int tempo;
  int correction;
  int limited;
  bool cut;
};

class CorrectionLimits : public ::testing::TestWithParam<LimitCase> {};

// The corrected tempo may reach 32 or 255 exactly; only beyond is the correction cut.
TEST_P(CorrectionLimits, CutOnlyBeyondALimit) {
  const LimitCase& c = GetParam();
  AutoTempoState autoTempo;
  autoTempo.tempoCorrection = c.correction;
  // An arbitrary start value that survives unless the correction is cut, which makes the mark left
  // by a cut visible.
  autoTempo.shownCorrection = 7;
  TempoState tempo;
  tempo.tempo = c.tempo;
  limitCorrection(autoTempo, tempo);
  EXPECT_EQ(autoTempo.tempoCorrection, c.limited);
  EXPECT_EQ(autoTempo.shownCorrection, c.cut ? kCorrectionCutMark : 7);
  makeTempoText(tempo, autoTempo);
  EXPECT_EQ(tempo.tempoText, std::to_string(c.tempo + c.limited));
}

// The sum decides, not the correction: 250 + 5 = 255 passes, 250 + 6 = 256 is cut back to 5, and
// 40 - 9 = 31 is cut to -8, giving 32.
INSTANTIATE_TEST_SUITE_P(Sums, CorrectionLimits,
                         ::testing::Values(LimitCase{250, 5, 5, false}, LimitCase{250, 6, 5, true},
                                           LimitCase{40, -8, -8, false},
                                           LimitCase{40, -9, -8, true}, LimitCase{255, 0, 0, false},
                                           LimitCase{32, 0, 0, false},
                                           LimitCase{120, 200, 135, true}));

// A mismatch between the rate at which notes are counted and the rate at which they are played,
// with the correction it should lead to.
struct QueueSpeedCase {
  const char* name;
  unsigned speakerRate;  // frames per second the speaker counts; the host plays 48000
  int tempo;
  int sign;  // of the correction it settles on
  bool cut;  // the corrected tempo would pass 255
};

class CorrectionAgainstTheQueue : public ::testing::TestWithParam<QueueSpeedCase> {};

TEST_P(CorrectionAgainstTheQueue, BringsTheMeasuredTempoToTheSetTempo) {
  const QueueSpeedCase& c = GetParam();
  EngineSession s;
  s.accept("4 4 4 4", c.tempo);
  // A queue that plays off speed: its notes are counted at one rate and sounded at another,
  // so every bar, as the clock measures it, is a few per cent too long or too short.
  s.ctx.pc.music().setSampleRate(c.speakerRate);
  // At 50000 counted frames the queue plays at 48000 / 50000 = 0.96 of its speed, so a tempo of
  // 120 measures about 115 and needs about 125 sent to sound right.
  const float speed = 48000.0f / static_cast<float>(c.speakerRate);
  switchCorrection(s);
  s.command(' ');
  // At 120 this is about thirty bars, and since the correction acts in every second one, about
  // fifteen chances to settle.
  s.runFor(60);
  const int correction = s.ctx.autoTempo.tempoCorrection;
  EXPECT_EQ(s.ctx.tempo.tempo, c.tempo);
  EXPECT_EQ(s.ctx.tempo.tempoText, std::to_string(c.tempo + correction));
  // The queue has to be playing at the corrected tempo, not just the text showing it.
  EXPECT_EQ(s.ctx.pc.music().musicState().tempo, c.tempo + correction);
  if (c.cut) {
    EXPECT_EQ(c.tempo + correction, 255);
    // A cut correction cannot reach the set tempo: at 0.9 of the speed, 255 sounds like about
    // 229.5.
    EXPECT_NEAR(s.ctx.stats.actualTempo, speed * 255, 1.5);
  } else {
    // The measured tempo, from the clock, has come to the set tempo.
    EXPECT_NEAR(s.ctx.stats.actualTempo, c.tempo, 1.5);
  }
  if (c.sign == 0) {
    EXPECT_EQ(correction, 0);
    // Without a correction to show, the field keeps the blank form it was set up with; drawing a
    // zero would print "+0c/m".
    EXPECT_EQ(s.textAt(0, 18, 36, 5), "  c/m");
    return;
  }
  ASSERT_NE(correction, 0);
  EXPECT_EQ(correction > 0 ? 1 : -1, c.sign);
  const std::string sign = correction > 0 ? "+" : "-";
  EXPECT_EQ(s.textAt(0, 18, 36, 5), sign + std::to_string(std::abs(correction)) + "c/m");
  EXPECT_EQ(s.presetAt(0, 18, 36), c.cut ? 2 : 5);
  // The colour covers the sign and the digit, and the unit after them stays in preset 1.
  EXPECT_EQ(s.presetAt(0, 18, 38), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, CorrectionAgainstTheQueue,
    ::testing::Values(QueueSpeedCase{"FourPerCentSlow", 50000, 120, 1, false},
                      QueueSpeedCase{"ThreePerCentFast", 46602, 120, -1, false},
                      QueueSpeedCase{"Exact", 48000, 120, 0, false},
                      // 250 on a queue 10 per cent slow would need about +28: cut at +5.
                      QueueSpeedCase{"CutAtTheTop", 53333, 250, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One correction strong enough to pass a limit, with the part of it that remains.
struct CutCase {
  const char* name;
  int tempo;
  float measured;
  int correction;
  const char* shown;
};

class CorrectionCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(CorrectionCut, KeepsTheSentTempoWithinTheLimitsAndShowsTheCut) {
  const CutCase& c = GetParam();
  EngineSession s;
  s.accept("4 4 4 4", c.tempo);
  switchCorrection(s);
  correctAfterBar(s, 2, c.measured);
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, c.correction);
  // Drawing the field replaces the mark that the cut left in the shown value with the real
  // correction.
  EXPECT_EQ(s.ctx.autoTempo.shownCorrection, c.correction);
  EXPECT_EQ(s.ctx.tempo.tempoText, std::to_string(c.tempo + c.correction));
  EXPECT_EQ(s.textAt(0, 18, 36, 5), c.shown);
  EXPECT_EQ(s.presetAt(0, 18, 36), 2);
  EXPECT_EQ(s.presetAt(0, 18, 38), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CorrectionCut,
    // 250 measured at 222.5: d = 27.5 would give +10; 40 at 80: d = -40 would give -14.
    ::testing::Values(CutCase{"AtTheTop", 250, 222.5f, 5, "+5c/m"},
                      CutCase{"AtTheBottom", 40, 80.0f, -8, "-8c/m"}),
    [](const auto& info) { return std::string(info.param.name); });

// The field is five columns wide. A one-digit correction leaves room for the unit, while a longer
// one drops the unit and is padded with blanks, which also wipes what stood there before.
struct ShownCase {
  int correction;
  const char* shown;
};

class CorrectionField : public ::testing::TestWithParam<ShownCase> {};

TEST_P(CorrectionField, ShowsTheSignAndTheRestOfCrotchetsPerMinute) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  s.ctx.autoTempo.tempoCorrection = GetParam().correction;
  showCorrection(s.ctx);
  EXPECT_EQ(s.textAt(0, 18, 36, 5), GetParam().shown);
  EXPECT_EQ(s.presetAt(0, 18, 36), 5);
  EXPECT_EQ(s.ctx.autoTempo.shownCorrection, GetParam().correction);
}

INSTANTIATE_TEST_SUITE_P(Widths, CorrectionField,
                         ::testing::Values(ShownCase{0, "+0c/m"}, ShownCase{7, "+7c/m"},
                                           ShownCase{-7, "-7c/m"}, ShownCase{12, "+12  "},
                                           ShownCase{-45, "-45  "}, ShownCase{123, "+123 "},
                                           ShownCase{-100, "-100 "}));

TEST(AutoTempo, TheCorrectionFieldIsLeftAloneAwayFromTheMainPage) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  // Pretends that another page is on show. The cells stay as they were, yet the correction is
  // still noted as shown.
  s.ctx.frame.page.currentPage = 2;
  s.ctx.autoTempo.tempoCorrection = 9;
  showCorrection(s.ctx);
  EXPECT_EQ(s.textAt(0, 18, 36, 5), "  c/m");
  EXPECT_EQ(s.ctx.autoTempo.shownCorrection, 9);
}

TEST(AutoTempo, TheBraceKeysMoveTheCorrectionByTheirRepeatCount) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  switchCorrection(s);
  s.command('}', 3);
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 3);
  EXPECT_EQ(s.ctx.tempo.tempoText, "123");
  EXPECT_EQ(s.textAt(0, 18, 36, 5), "+3c/m");
  // Five down from +3 crosses zero to -2, so the sign in the field has to change too.
  s.command('{', 5);
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, -2);
  EXPECT_EQ(s.textAt(0, 18, 36, 5), "-2c/m");
}

TEST(AutoTempo, TurningTheCorrectionOffSendsThePlainTempoAgain) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  switchCorrection(s);
  s.command('}', 4);
  s.command(' ');
  s.runFor(0.3);  // beats 1 and 2 are queued
  EXPECT_EQ(s.ctx.pc.music().musicState().tempo, 124);

  // Beats already queued keep the 124 they were sent with; the plain tempo reaches the queue with
  // the next beat sent.
  switchCorrection(s);
  EXPECT_FALSE(s.ctx.autoTempo.correctionOn);
  EXPECT_EQ(s.ctx.autoTempo.tempoCorrection, 0);
  // The widest step again. The tempo range spans 255 - 32 = 223, so 256 does not restrict the
  // first correction after switching on again.
  EXPECT_EQ(s.ctx.autoTempo.correctionStep, 256);
  EXPECT_EQ(s.ctx.tempo.tempoText, "120");
  EXPECT_EQ(s.textAt(0, 18, 28, 3), "   ");
  EXPECT_EQ(s.textAt(0, 18, 36, 5), "  c/m");
  s.runFor(0.6);  // beat 3 goes out at the plain tempo
  EXPECT_EQ(s.ctx.pc.music().musicState().tempo, 120);
}

}  // namespace
}  // namespace rhythmate::testing
