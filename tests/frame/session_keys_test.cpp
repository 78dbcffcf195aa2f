// Whole sessions on the simulated host: the command keys as a user types them, through the
// keyboard buffer, the keyboard guard and the dispatcher at the end of a main-loop pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "frame/program.h"
#include "host/sim/simulated_host.h"
#include "platform/key_characters.h"
#include "platform/pc.h"
#include "platform/program_error.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

const std::string kFalseKeyLine = "************** False key! **************";
const std::string kQuitPrompt = " ESC Q: quit ";
const std::string kQuitArmed = "   Q  : quit ";

// The run state after each pass, until the waiting key is gone.
std::vector<int> statesPerPass(Session& s) {
  std::vector<int> states;
  s.pc.checkPoint();    // the presses reach the keyboard buffer together
  mainLoopPass(s.ctx);  // the keyboard guard takes the presses and the dispatcher the first
  states.push_back(s.ctx.engine.runState);
  while (!s.ctx.frame.keys.pendingKey.empty() && states.size() < 10) {
    mainLoopPass(s.ctx);
    states.push_back(s.ctx.engine.runState);
  }
  return states;
}

void pressTimes(Session& s, char key, int times) {
  for (int i = 0; i < times; ++i) s.press(key);
}

struct SpaceCase {
  const char* name;
  int spacesBefore;  // single presses that bring the run into its starting state
  int presses;       // pressed at once, so one pass sees them all
  std::vector<int> states;
};

class SpacePressedTogether : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(SpacePressedTogether, StepsOncePerPassAndDropsTheRestWhenIdle) {
  const SpaceCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4");
  for (int i = 0; i < c.spacesBefore; ++i) s.tap(' ', 0.3);
  pressTimes(s, ' ', c.presses);
  EXPECT_EQ(statesPerPass(s), c.states);
  // Nothing of the presses is left over for later passes.
  s.runFor(0.2);
  EXPECT_EQ(s.ctx.engine.runState, c.states.back());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, SpacePressedTogether,
    ::testing::Values(
        SpaceCase{"ThreeWhileRunning", 1, 3, {RunState::Finish, RunState::Reset, RunState::Cancel}},
        SpaceCase{"ThreeFromPause", 0, 3, {RunState::Run, RunState::Finish, RunState::Reset}},
        SpaceCase{"ThreeInFinish", 2, 3, {RunState::Reset, RunState::Cancel}},
        SpaceCase{"ThreeInReset", 3, 3, {RunState::Cancel}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionKeys, CtrlCWhileRunningCancelsAtOnce) {
  Session s;
  s.enter("4 4 4 4");
  s.tap(' ', 1.2);
  ASSERT_EQ(s.ctx.engine.runState, RunState::Run);
  const int bellsBefore = s.sim.bells();
  s.press(kCtrlC);
  s.pc.checkPoint();
  mainLoopPass(s.ctx);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Cancel);
  EXPECT_EQ(s.pc.music().queuedNotes(), 0);
  const std::size_t onsets = s.sim.onsets().size();
  s.runFor(1.0);
  EXPECT_EQ(s.sim.onsets().size(), onsets);  // silent from that pass on
  EXPECT_NE(s.rowText(0, 11).find("Cancel"), std::string::npos);
  EXPECT_EQ(s.textAt(2, 2, 32, 9), "Cancelled");
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
  EXPECT_EQ(s.sim.bells(), bellsBefore);
}

TEST(SessionKeys, CtrlCWhileIdleIsAFalseKeyThatBeeps) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  const int bellsBefore = s.sim.bells();
  s.tap(kCtrlC);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Pause);
  EXPECT_EQ(s.textAt(0, 25, 1, 40), kFalseKeyLine);
  EXPECT_EQ(s.presetAt(0, 25, 1), 2);
  EXPECT_EQ(s.sim.bells(), bellsBefore + 1);
  EXPECT_FALSE(s.ctx.autoTempo.correctionOn);  // only ESC, Ctrl+C turns the correction on
}

TEST(SessionKeys, EscapeThenEscapeRestoresThePromptAndReportsAFalseKey) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  EXPECT_EQ(s.textAt(0, 11, 23, 13), kQuitPrompt);
  s.tap(kEscape);
  EXPECT_TRUE(s.ctx.frame.keys.quitPending);
  EXPECT_EQ(s.textAt(0, 11, 23, 13), kQuitArmed);
  EXPECT_EQ(s.presetAt(0, 11, 23), 4);
  const int bellsBefore = s.sim.bells();
  s.tap(kEscape);
  EXPECT_FALSE(s.ctx.frame.keys.quitPending);
  EXPECT_EQ(s.textAt(0, 11, 23, 13), kQuitPrompt);
  EXPECT_EQ(s.presetAt(0, 11, 24), 1);
  EXPECT_EQ(s.textAt(0, 25, 1, 40), kFalseKeyLine);
  EXPECT_EQ(s.sim.bells(), bellsBefore + 1);
  EXPECT_FALSE(s.ctx.frame.programEnded);
  // A third ESC arms the quit prompt again.
  s.tap(kEscape);
  EXPECT_TRUE(s.ctx.frame.keys.quitPending);
}

TEST(SessionKeys, EscapeThenRRestoresThePromptAndEntersANewRhythm) {
  Session s;
  s.enter("4 4 4 4");
  s.tap(' ', 1.0);
  s.tap(kEscape);
  ASSERT_EQ(s.textAt(0, 11, 23, 13), kQuitArmed);
  s.type("R-4 4 6\r90\r\r");
  s.runFor(1.0);
  EXPECT_FALSE(s.ctx.frame.keys.quitPending);
  EXPECT_EQ(s.ctx.rhythm.beatCount, 3);
  EXPECT_EQ(s.ctx.tempo.tempo, 90);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Pause);
  EXPECT_EQ(s.pc.music().queuedNotes(), 0);
  // The Main page is back, with the prompt in its resting form and the new bar.
  EXPECT_EQ(s.textAt(0, 11, 23, 13), kQuitPrompt);
  EXPECT_EQ(s.textAt(0, 15, 23, 15), "TimeSign: 14/16");
  EXPECT_FALSE(s.ctx.frame.programEnded);
}

struct EscapeOptionCase {
  const char* name;
  char key;
};

class EscapeOption : public ::testing::TestWithParam<EscapeOptionCase> {};

// ESC then Ctrl+P, Ctrl+U or Ctrl+C inverts one option; the same pair again inverts it back.
TEST_P(EscapeOption, TogglesItsOptionAndRestoresThePrompt) {
  const char key = GetParam().key;
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  const int bellsBefore = s.sim.bells();
  for (bool on : {true, false}) {
    s.tap(kEscape);
    s.tap(key);
    EXPECT_FALSE(s.ctx.frame.keys.quitPending);
    EXPECT_EQ(s.textAt(0, 11, 23, 13), kQuitPrompt);
    switch (key) {
      case kCtrlP:
        EXPECT_EQ(s.ctx.engine.trapMode, on);
        EXPECT_EQ(s.textAt(0, 12, 14, 8), on ? "PlayTrap" : "        ");  // the Pause caption
        break;
      case kCtrlU:
        EXPECT_EQ(s.ctx.stats.fineTimeUnits, on);
        EXPECT_EQ(s.ctx.stats.dateLineSuppression, on ? 1 : 0);
        EXPECT_EQ(s.textAt(0, 24, 23, 18), on ? "Times<1h in 1/256s" : "Date    : 23/12-26");
        break;
      case kCtrlC:
        EXPECT_EQ(s.ctx.autoTempo.correctionOn, on);
        EXPECT_EQ(s.ctx.engine.runState, RunState::Pause);
        break;
      default:
        FAIL();
    }
  }
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
  EXPECT_EQ(s.sim.bells(), bellsBefore);
}

INSTANTIATE_TEST_SUITE_P(Keys, EscapeOption,
                         ::testing::Values(EscapeOptionCase{"CtrlPTrapMode", kCtrlP},
                                           EscapeOptionCase{"CtrlUFineUnits", kCtrlU},
                                           EscapeOptionCase{"CtrlCCorrection", kCtrlC}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionKeys, EscapeThenAnOtherKeyRestoresThePromptAndActsOnTheKey) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.2);
  s.tap(kEscape);
  s.tap('S');
  EXPECT_FALSE(s.ctx.frame.keys.quitPending);
  EXPECT_EQ(s.textAt(0, 11, 23, 13), kQuitPrompt);
  EXPECT_FALSE(s.ctx.engine.soundOn);
}

// The whole program on a simulated host, from the video-type question to ESC then Q.
TEST(SessionKeys, EscapeThenQEndsTheProgramWithStatusZero) {
  host::SimulatedHost sim;
  Pc pc(sim.ports(), AdapterKind::Pages40);
  sim.scriptText(0, "C");
  sim.scriptText(0.5, "4 4 4 4\r\r\r");
  sim.scriptText(1.0, " ");
  sim.scriptText(4.0, "\x1b");
  sim.scriptText(4.1, "Q");
  const ProgramResult result = runProgram(pc);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.errorLine.empty());
  EXPECT_NEAR(sim.now(), 4.1, 0.01);
  // The sound stopped with the quit: nothing began after it.
  ASSERT_FALSE(sim.onsets().empty());
  EXPECT_LE(static_cast<double>(sim.onsets().back().frame) / sim.sampleRate(), 4.1);
  EXPECT_EQ(pc.music().queuedNotes(), 0);
  // Video page 0 in view, 80 columns, cleared in grey on black.
  EXPECT_EQ(pc.text().columns(), 80);
  EXPECT_EQ(pc.text().visiblePage(), 0);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = pc.text().cell(0, row, column);
      ASSERT_EQ(cell.code, ' ') << row << "," << column;
      ASSERT_EQ(cell.attribute, 0x07) << row << "," << column;
    }
  }
}

TEST(SessionKeys, AnUnexpectedFailureIsReportedOnTheMessageLineAndEndsWithStatusOne) {
  host::SimulatedHost sim;
  Pc pc(sim.ports(), AdapterKind::Pages40);
  sim.scriptText(0, "C");
  sim.scriptText(0.5, "4 4 4 4\r\r\r");
  sim.scriptText(1.0, " ");
  // A failure the program does not expect, in the middle of a running pass.
  sim.onTime(2.0, [] { throw ProgramError(ErrorNumber::DivisionByZero, Place::Unknown, "probe"); });
  std::string lineWhileWaiting;
  int attributeWhileWaiting = 0;
  int cursorRow = 0, cursorColumn = 0;
  sim.onTime(2.5, [&] {
    lineWhileWaiting = "";
    for (int column = 1; column <= 40; ++column) {
      lineWhileWaiting += static_cast<char>(pc.text().cell(0, 25, column).code);
    }
    const std::uint8_t attribute = pc.text().cell(0, 25, 1).attribute;
    attributeWhileWaiting = attribute;
    cursorRow = pc.text().cursorRow();
    cursorColumn = pc.text().cursorColumn();
  });
  sim.scriptText(3.0, "x");
  const ProgramResult result = runProgram(pc);

  EXPECT_EQ(result.exitStatus, 1);
  // No place was known where it failed: the main loop is named.
  EXPECT_EQ(result.errorLine, "Error 11 on line 120 ; notify author.");
  EXPECT_EQ(lineWhileWaiting.substr(0, result.errorLine.size()), result.errorLine);
  EXPECT_EQ(attributeWhileWaiting, 0x4E);  // preset 2 of the colour display: yellow on red
  EXPECT_EQ(cursorRow, 1);
  EXPECT_EQ(cursorColumn, 1);
  EXPECT_NEAR(sim.now(), 3.0, 0.01);  // it waited for the key
  EXPECT_EQ(pc.music().queuedNotes(), 0);
  // The screen is left as it was, with the report.
  EXPECT_EQ(pc.text().cell(0, 25, 1).code, 'E');
}

struct TempoKeyCase {
  const char* name;
  int tempo;
  char character;  // 0: an extended key (Num Lock off, or a cursor key)
  int scan;
  int presses;  // at once: one key with this repeat count
  int expected;
  bool clamped;
};

class TempoKeysTyped : public ::testing::TestWithParam<TempoKeyCase> {};

// The dispatcher picks the tempo keys by scan code alone, whatever the character.
TEST_P(TempoKeysTyped, StepTheTempoByScanCodeAndRepeatCount) {
  const TempoKeyCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4", std::to_string(c.tempo));
  s.runFor(0.2);
  ASSERT_EQ(s.ctx.tempo.tempo, c.tempo);
  for (int i = 0; i < c.presses; ++i) {
    if (c.character == 0) {
      s.pressExtended(c.scan);
    } else {
      s.pressKeypad(c.character, c.scan);
    }
  }
  s.runFor(0.05);
  EXPECT_EQ(s.ctx.tempo.tempo, c.expected);
  EXPECT_EQ(s.ctx.tempo.tempoClamped, c.clamped);
  EXPECT_EQ(s.ctx.tempo.tempoText, std::to_string(c.expected));
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TempoKeysTyped,
    ::testing::Values(TempoKeyCase{"Keypad8IsUp", 120, '8', scan::Up, 1, 130, false},
                      TempoKeyCase{"Keypad2IsDown", 120, '2', scan::Down, 1, 110, false},
                      TempoKeyCase{"Keypad4IsLeft", 120, '4', scan::Left, 1, 119, false},
                      TempoKeyCase{"Keypad6IsRight", 120, '6', scan::Right, 1, 121, false},
                      TempoKeyCase{"Keypad7IsHome", 100, '7', scan::Home, 1, 200, false},
                      TempoKeyCase{"Keypad1IsEnd", 121, '1', scan::End, 1, 61, false},
                      TempoKeyCase{"Keypad9IsPgUp", 121, '9', scan::PgUp, 1, 182, false},
                      TempoKeyCase{"Keypad3IsPgDn", 120, '3', scan::PgDn, 1, 80, false},
                      TempoKeyCase{"Keypad5IsModerato", 200, '5', scan::Keypad5, 1, 120, false},
                      TempoKeyCase{"Keypad5WithoutNumLock", 47, 0, scan::Keypad5, 1, 120, false},
                      TempoKeyCase{"HomeAt200Clamps", 200, 0, scan::Home, 1, 255, true},
                      TempoKeyCase{"UpThreeTimesAt250Clamps", 250, 0, scan::Up, 3, 255, true},
                      TempoKeyCase{"DownFourTimesCounts", 120, 0, scan::Down, 4, 80, false},
                      TempoKeyCase{"DownTwiceAt40Clamps", 40, 0, scan::Down, 2, 32, true},
                      TempoKeyCase{"LeftAt32Clamps", 32, 0, scan::Left, 1, 32, true},
                      TempoKeyCase{"EndAt32Clamps", 32, 0, scan::End, 1, 32, true},
                      TempoKeyCase{"PgUpTwiceActsOnce", 100, 0, scan::PgUp, 2, 150, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionKeys, TheMainRowEightIsAnAmountDigitNotATempoKey) {
  Session s;
  s.enter("4 4 4 4", "120");
  s.runFor(0.2);
  s.tap('8');
  EXPECT_EQ(s.ctx.tempo.tempo, 120);
  EXPECT_EQ(s.ctx.autoTempo.autoAmount, 8);
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
}

// Everything a false key must leave alone.
struct Settings {
  RunState runState;
  int tempo, autoChange, autoAmount, tempoCorrection, dateLineSuppression;
  bool soundOn, trapMode, fineTimeUnits, correctionOn, autoPerBeat, quitPending;
  bool accentsOn;
  bool operator==(const Settings&) const = default;
};

Settings settingsOf(const Context& ctx) {
  return {ctx.engine.runState,
          ctx.tempo.tempo,
          ctx.autoTempo.autoChange,
          ctx.autoTempo.autoAmount,
          ctx.autoTempo.tempoCorrection,
          ctx.stats.dateLineSuppression,
          ctx.engine.soundOn,
          ctx.engine.trapMode,
          ctx.stats.fineTimeUnits,
          ctx.autoTempo.correctionOn,
          ctx.autoTempo.autoPerBeat,
          ctx.frame.keys.quitPending,
          ctx.rhythm.accentsOn};
}

struct FalseKeyCase {
  const char* name;
  char character;  // 0: an extended key
  int scan;
};

class FalseKeys : public ::testing::TestWithParam<FalseKeyCase> {};

TEST_P(FalseKeys, ReportFalseKeyAndChangeNothingElse) {
  const FalseKeyCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.3);
  const Settings before = settingsOf(s.ctx);
  std::vector<std::string> rows;
  for (int row = 2; row <= 22; ++row) rows.push_back(s.rowText(0, row));
  const int bellsBefore = s.sim.bells();

  s.pressKeypad(c.character, c.scan);
  s.runFor(0.05);

  EXPECT_EQ(s.textAt(0, 25, 1, 40), kFalseKeyLine);
  EXPECT_EQ(s.ctx.frame.message.shownKey, "ErrorKey");
  EXPECT_EQ(s.sim.bells(), bellsBefore + 1);
  EXPECT_TRUE(settingsOf(s.ctx) == before);
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(s.rowText(0, row), rows[row - 2]) << "row " << row;
  // Shown for one second, then the standard lines come back.
  s.runFor(1.1);
  EXPECT_NE(s.ctx.frame.message.shownKey, "ErrorKey");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FalseKeys,
    ::testing::Values(FalseKeyCase{"LetterX", 'x', 45}, FalseKeyCase{"QWithoutEscape", 'Q', 16},
                      FalseKeyCase{"OpenBraceWithoutCorrection", '{', 26},
                      FalseKeyCase{"CloseBraceWithoutCorrection", '}', 27},
                      FalseKeyCase{"CtrlPWithoutEscape", kCtrlP, 25},
                      FalseKeyCase{"CtrlUWithoutEscape", kCtrlU, 22}, FalseKeyCase{"Tab", '\t', 15},
                      FalseKeyCase{"Enter", '\r', 28},
                      FalseKeyCase{"KeypadZeroWithNumLock", '0', scan::Insert},
                      FalseKeyCase{"Insert", 0, scan::Insert}, FalseKeyCase{"F5", 0, scan::F5},
                      FalseKeyCase{"Delete", 0, scan::Delete}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C at each question before the Main page ends the whole program at once, status 130.
TEST(SessionKeys, CtrlCAtEachQuestionEndsTheProgram) {
  struct Case {
    const char* question;
    const char* answersBefore;
  };
  for (const Case& c : {Case{"video type", ""}, Case{"rhythm", "C"}, Case{"tempo", "C-4 4 6\r"},
                        Case{"accents", "C\r90\r"}}) {
    SCOPED_TRACE(c.question);
    host::SimulatedHost sim;
    Pc pc(sim.ports(), AdapterKind::Pages40);
    sim.scriptText(0.5, c.answersBefore);
    sim.scriptText(1.0, "\x03");
    sim.scriptText(2.0, "C\r\r\r \x1bQ");  // would reach the Main page and quit with 0
    const ProgramResult result = runProgram(pc);
    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_TRUE(result.errorLine.empty());
    EXPECT_NEAR(sim.now(), 1.0, 0.01);
    EXPECT_TRUE(sim.onsets().empty());
  }
}

TEST(SessionKeys, AFalseKeyWhileRunningIsShownWithoutABeep) {
  Session s;
  s.enter("4 4 4 4");
  s.tap(' ', 0.7);
  const int bellsBefore = s.sim.bells();
  s.tap('x');
  EXPECT_EQ(s.textAt(0, 25, 1, 40), kFalseKeyLine);
  EXPECT_EQ(s.sim.bells(), bellsBefore);
  EXPECT_EQ(s.ctx.engine.runState, RunState::Run);
}

}  // namespace
}  // namespace rhythmate::testing
