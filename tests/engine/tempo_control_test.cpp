/*
 * Follows a change of the set tempo from the key to the screen. The first table works on bare
 * TempoState and KeyState objects with tempoKeyAction and clampTempo; the later tests use a whole
 * EngineSession. There a test usually writes the tempo into the context and calls applyTempo,
 * which clamps it and renews the tempo text, the name, the banner line and the fields on screen.
 * Starting an accelerando or rallentando renews the banner line as well, without a call of
 * applyTempo.
 */
#include "engine/tempo_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine_state.h"
#include "core/frame_state.h"
#include "core/numeric_helpers.h"
#include "core/page_ids.h"
#include "core/standard_lines.h"
#include "engine/auto_tempo.h"
#include "engine/run_states.h"
#include "platform/cp437.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

struct TempoKeyCase {
  const char* name;
  // On the metronome the vertical keys work the other way round, so Up lowers and Home halves,
  // while Left still lowers.
  bool onMetronome;
  int tempo;
  int scan;
  int count;
  // May lie outside 32 to 255. The stepping keys stop one beyond a limit (250 plus three tens
  // gives 256, not 280), but the scaling keys keep their full result, as 200 doubled to 400.
  int afterKey;  // what the key gives before the clamp
  int applied;   // after the clamp
  bool clamped;
};

class TempoKeys : public ::testing::TestWithParam<TempoKeyCase> {};

TEST_P(TempoKeys, StepOrScaleTheTempoAndClampIt) {
  const TempoKeyCase& c = GetParam();
  TempoState tempo;
  tempo.tempo = c.tempo;
  KeyState keys;
  keys.pendingKey = PendingKey::extended(c.scan);
  keys.keyRepeatCount = c.count;
  // The key action leaves an out-of-range tempo standing; only the clamp below brings it into
  // range, so both values can be checked.
  tempoKeyAction(tempo, keys, c.onMetronome);
  EXPECT_EQ(tempo.tempo, c.afterKey);
  EXPECT_EQ(clampTempo(tempo), c.clamped);
  EXPECT_EQ(tempo.tempo, c.applied);
  // The clamp's answer is also kept in the state, where the main page test sees it as a colour.
  EXPECT_EQ(tempo.tempoClamped, c.clamped);
}

// Halves round up before the clamp looks: End at 63 gives 31.5, then 32, which is in range, while
// End at 62 gives 31 and is clamped to the same 32 with the flag set. The metronome's PgUp and
// PgDn scale by the fourth root of two, about 1.189, so 120 becomes 101 or 143.
INSTANTIATE_TEST_SUITE_P(
    Keys, TempoKeys,
    ::testing::Values(
        TempoKeyCase{"HomeDoubles", false, 120, scan::Home, 1, 240, 240, false},
        TempoKeyCase{"PgUpTimesOneAndAHalf", false, 120, scan::PgUp, 1, 180, 180, false},
        TempoKeyCase{"EndHalves", false, 120, scan::End, 1, 60, 60, false},
        TempoKeyCase{"PgDnDividesByOneAndAHalf", false, 120, scan::PgDn, 1, 80, 80, false},
        TempoKeyCase{"PgUpRoundsTheHalfUp", false, 121, scan::PgUp, 1, 182, 182, false},
        TempoKeyCase{"EndRoundsTheHalfUp", false, 121, scan::End, 1, 61, 61, false},
        TempoKeyCase{"UpAddsTen", false, 120, scan::Up, 1, 130, 130, false},
        TempoKeyCase{"DownTakesTen", false, 120, scan::Down, 1, 110, 110, false},
        TempoKeyCase{"RightCountsItsRepeats", false, 120, scan::Right, 5, 125, 125, false},
        TempoKeyCase{"LeftCountsItsRepeats", false, 120, scan::Left, 3, 117, 117, false},
        TempoKeyCase{"KeypadFiveResets", false, 200, scan::Keypad5, 4, 120, 120, false},
        TempoKeyCase{"HomeIgnoresTheCount", false, 100, scan::Home, 3, 200, 200, false},
        TempoKeyCase{"HomePastTheTop", false, 200, scan::Home, 1, 400, 255, true},
        TempoKeyCase{"UpThreeTimesPastTheTop", false, 250, scan::Up, 3, 256, 255, true},
        TempoKeyCase{"LeftBelowTheBottom", false, 32, scan::Left, 1, 31, 32, true},
        TempoKeyCase{"EndBelowTheBottom", false, 32, scan::End, 1, 16, 32, true},
        // A key that lands exactly on a limit is not clamped; one step beyond it is.
        TempoKeyCase{"RightOntoTheTop", false, 250, scan::Right, 5, 255, 255, false},
        TempoKeyCase{"RightOneBeyondTheTop", false, 250, scan::Right, 6, 256, 255, true},
        TempoKeyCase{"LeftOntoTheBottom", false, 35, scan::Left, 3, 32, 32, false},
        TempoKeyCase{"LeftOneBeyondTheBottom", false, 35, scan::Left, 4, 31, 32, true},
        TempoKeyCase{"UpOntoTheTop", false, 245, scan::Up, 1, 255, 255, false},
        TempoKeyCase{"DownOntoTheBottom", false, 42, scan::Down, 1, 32, 32, false},
        TempoKeyCase{"PgUpOntoTheTop", false, 170, scan::PgUp, 1, 255, 255, false},
        TempoKeyCase{"PgUpJustBeyondTheTop", false, 171, scan::PgUp, 1, 257, 255, true},
        TempoKeyCase{"EndOntoTheBottom", false, 64, scan::End, 1, 32, 32, false},
        TempoKeyCase{"EndRoundsUpOntoTheBottom", false, 63, scan::End, 1, 32, 32, false},
        TempoKeyCase{"EndJustBelowTheBottom", false, 62, scan::End, 1, 31, 32, true},
        TempoKeyCase{"HomeJustBeyondTheTop", false, 128, scan::Home, 1, 256, 255, true},
        TempoKeyCase{"AHeldKeyClampsWithoutOverflow", false, 120, scan::Down, 32765, 31, 32, true},
        TempoKeyCase{"MetronomeHomeHalves", true, 120, scan::Home, 1, 60, 60, false},
        TempoKeyCase{"MetronomeEndDoubles", true, 120, scan::End, 1, 240, 240, false},
        TempoKeyCase{"MetronomePgUpFourthRootOfHalf", true, 120, scan::PgUp, 1, 101, 101, false},
        TempoKeyCase{"MetronomePgDnFourthRootOfTwo", true, 120, scan::PgDn, 1, 143, 143, false},
        TempoKeyCase{"MetronomeUpLowers", true, 120, scan::Up, 1, 110, 110, false},
        TempoKeyCase{"MetronomeDownRaises", true, 120, scan::Down, 2, 140, 140, false},
        TempoKeyCase{"MetronomeLeftStillLowers", true, 120, scan::Left, 1, 119, 119, false},
        TempoKeyCase{"MetronomeDownOntoTheTop", true, 245, scan::Down, 1, 255, 255, false},
        TempoKeyCase{"MetronomeUpOntoTheBottom", true, 42, scan::Up, 1, 32, 32, false},
        TempoKeyCase{"MetronomeHomeRoundsUpOntoTheBottom", true, 63, scan::Home, 1, 32, 32, false},
        TempoKeyCase{"MetronomeHomeBelowTheBottom", true, 62, scan::Home, 1, 31, 32, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ApplyCase {
  int tempo;
  int applied;
  bool clamped;
};

class ApplyTempo : public ::testing::TestWithParam<ApplyCase> {};

// The whole change of the set tempo: clamped, and the tempo text sent to the note queue.
TEST_P(ApplyTempo, ClampsAndRenewsTheTempoText) {
  const ApplyCase& c = GetParam();
  EngineSession s;
  // No case ends at 120, so a tempo text left over from this accept cannot pass for a renewed one.
  s.accept("4 4 4 4", 120);
  s.ctx.tempo.tempo = c.tempo;
  applyTempo(s.ctx);
  EXPECT_EQ(s.ctx.tempo.tempo, c.applied);
  EXPECT_EQ(s.ctx.tempo.tempoClamped, c.clamped);
  EXPECT_EQ(s.ctx.tempo.tempoText, std::to_string(c.applied));
}

INSTANTIATE_TEST_SUITE_P(Limits, ApplyTempo,
                         ::testing::Values(ApplyCase{31, 32, true}, ApplyCase{32, 32, false},
                                           ApplyCase{33, 33, false}, ApplyCase{254, 254, false},
                                           ApplyCase{255, 255, false}, ApplyCase{256, 255, true},
                                           ApplyCase{400, 255, true}, ApplyCase{-5, 32, true}));

// Zero gets a default instead of the nearest limit: other values below the range, such as -5 in
// the table above, come out as 32 with the flag set.
TEST(TempoControl, ATempoOfZeroBecomesModeratoWithoutTheClampFlag) {
  EngineSession s;
  s.accept("4 4 4 4", 0);
  EXPECT_EQ(s.ctx.tempo.tempo, 120);
  EXPECT_FALSE(s.ctx.tempo.tempoClamped);
  EXPECT_EQ(s.ctx.tempo.tempoText, "120");
}

// The cases stand in pairs around a boundary. The upper limit belongs to the lower name: 40 is
// still Larghissimo and 41 is Largo.
struct NameCase {
  int tempo;
  int index;
  const char* name;
};

class TempoNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TempoNames, ChangeJustAboveTheirUpperLimit) {
  EngineSession s;
  s.accept("4 4 4 4", GetParam().tempo);
  EXPECT_EQ(s.ctx.tempo.tempoNameIndex, GetParam().index);
  EXPECT_EQ(s.ctx.tempo.tempoNames[GetParam().index], GetParam().name);
  // The line is stored in CP437 and converted before the search. The two blanks on each side make
  // sure the name stands there whole, not as part of a longer word.
  EXPECT_NE(utf8OfCp437(s.ctx.frame.standardLines[kTempoLine])
                .find(std::string("  ") + GetParam().name + "  "),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, TempoNames,
    ::testing::Values(NameCase{32, 1, "Larghissimo"}, NameCase{40, 1, "Larghissimo"},
                      NameCase{41, 2, "Largo"}, NameCase{65, 5, "Lento"}, NameCase{66, 6, "Adagio"},
                      NameCase{120, 10, "Moderato"}, NameCase{121, 11, "Allegretto"},
                      NameCase{210, 15, "Presto"}, NameCase{211, 16, "Prestissimo"},
                      NameCase{255, 16, "Prestissimo"}));

// The name with two blanks on each side is laid over a banner that runs on beneath it, so the
// notes after the name keep their places in the pattern. An odd remainder puts the extra character
// on the right: Lento takes 9 of the 40 columns, leaving 15 before it and 16 after.
TEST(TempoControl, TheTempoLineCentresTheNameOnItsBannerPattern) {
  EngineSession s;
  s.accept("4 4 4 4", 65);
  EXPECT_EQ(utf8OfCp437(s.ctx.frame.standardLines[kTempoLine]),
            "#≡♫≡≡♫≡≡♫≡≡♫≡≡♫  Lento  ≡≡♫≡≡♫≡≡♫≡≡♫≡≡♫≡");

  s.ctx.tempo.tempo = 121;
  applyTempo(s.ctx);
  EXPECT_EQ(utf8OfCp437(s.ctx.frame.standardLines[kTempoLine]),
            "#≡♫≡≡♫≡≡♫≡≡♫≡  Allegretto  ≡≡♫≡≡♫≡≡♫≡≡♫≡");

  s.ctx.tempo.tempo = 240;
  applyTempo(s.ctx);
  startAccelerando(s.ctx);
  EXPECT_EQ(utf8OfCp437(s.ctx.frame.standardLines[kTempoLine]),
            "#≡♫≡≡  Prestissimo e Accellerando  ♫≡≡♫≡");
  // Counted on the CP437 text, where each character is one byte and so one screen column; the
  // UTF-8 form would be longer.
  EXPECT_EQ(s.ctx.frame.standardLines[kTempoLine].size(), 40u);

  s.ctx.tempo.tempo = 110;
  applyTempo(s.ctx);
  // applyTempo does not end an automatic change, so the accelerando from above is stopped before
  // the opposite direction starts.
  stopAutoChange(s.ctx);
  startRallentando(s.ctx);
  EXPECT_EQ(utf8OfCp437(s.ctx.frame.standardLines[kTempoLine]),
            "#≡♫≡≡♫≡  Moderato e Rallentando  ≡≡♫≡≡♫≡");
}

TEST(TempoControl, TheTempoLineIsRebuiltOnlyWhenTheNameOrTheDirectionChanges) {
  EngineSession s;
  s.accept("4 4 4 4", 110);
  // A mark that only a rebuild removes.
  const std::string marked = "marked";
  s.ctx.frame.standardLines[kTempoLine] = marked;

  s.ctx.tempo.tempo = 115;  // still Moderato
  applyTempo(s.ctx);
  EXPECT_EQ(s.ctx.frame.standardLines[kTempoLine], marked);

  s.ctx.tempo.tempo = 121;  // Allegretto
  applyTempo(s.ctx);
  EXPECT_NE(s.ctx.frame.standardLines[kTempoLine], marked);

  // The rebuild has just removed the mark, so it is set again before the next two steps: 125 is
  // still Allegretto and must leave it, the accelerando must not.
  s.ctx.frame.standardLines[kTempoLine] = marked;
  s.ctx.tempo.tempo = 125;
  applyTempo(s.ctx);
  EXPECT_EQ(s.ctx.frame.standardLines[kTempoLine], marked);
  startAccelerando(s.ctx);  // the direction changed
  EXPECT_NE(s.ctx.frame.standardLines[kTempoLine], marked);
}

TEST(TempoControl, TheShownTempoLineFollowsANewName) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  MessageLine& message = s.ctx.frame.message;
  // The rotation is showing the tempo line of Moderato.
  message.standardIndex = kTempoLine;
  // The key holds the name's index and the direction of the automatic change. strOf puts a blank
  // before a number that is not negative, hence "StandardTempo 10 0" here and "StandardTempo 11-1"
  // once a rallentando runs.
  message.shownKey = "StandardTempo" + strOf(10) + strOf(0);
  message.shownSeconds = 6;

  s.ctx.tempo.tempo = 119;  // same name: the line shown is still right
  applyTempo(s.ctx);
  EXPECT_EQ(message.shownKey, "StandardTempo 10 0");

  // The name changes between 120 and 121, and the key, the text and the colour on row 25 must all
  // follow within applyTempo, since no main loop pass runs before the checks.
  s.ctx.tempo.tempo = 121;
  applyTempo(s.ctx);
  EXPECT_EQ(message.shownKey, "StandardTempo 11 0");
  EXPECT_EQ(s.textAt(0, 25, 1, 40), "#≡♫≡≡♫≡≡♫≡≡♫≡  Allegretto  ≡≡♫≡≡♫≡≡♫≡≡♫≡");
  EXPECT_EQ(s.presetAt(0, 25, 1), 5);

  startRallentando(s.ctx);
  EXPECT_EQ(message.shownKey, "StandardTempo 11-1");
}

TEST(TempoControl, TheMainPageShowsTheTempoInItsColours) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  EXPECT_EQ(s.textAt(0, 21, 16, 3), "120");

  s.ctx.tempo.tempo = 300;
  applyTempo(s.ctx);
  EXPECT_EQ(s.textAt(0, 21, 16, 3), "255");
  EXPECT_EQ(s.presetAt(0, 21, 16), 2);  // clamped

  s.ctx.tempo.tempo = 90;
  applyTempo(s.ctx);
  EXPECT_EQ(s.textAt(0, 21, 16, 3), " 90");
  // The field is three columns wide and right-aligned, so the first digit of 90 stands in column
  // 17.
  EXPECT_EQ(s.presetAt(0, 21, 17), 1);

  // The automatic change starts before the run does, so the statistics box is checked with both in
  // force.
  startAccelerando(s.ctx);
  s.command(' ');  // while running the tempo of the statistics box follows too
  s.ctx.tempo.tempo = 95;
  applyTempo(s.ctx);
  EXPECT_EQ(s.textAt(0, 21, 16, 3), " 95");
  EXPECT_EQ(s.textAt(0, 18, 33, 3), " 95");
  EXPECT_EQ(s.presetAt(0, 18, 34), 5);  // an automatic change is running
}

TEST(TempoControl, KeysThroughTheKeyboardStepTheTempoByTheirRepeatCount) {
  EngineSession s;
  s.accept("4 4 4 4", 120);
  // Five Right keys in the buffer at once reach the dispatcher as one key with count 5.
  for (int i = 0; i < 5; ++i) s.pressExtended(scan::Right);
  // The keys only wait in the buffer until the main loop runs, so the tempo is read after some
  // simulated time.
  s.runFor(0.05);
  EXPECT_EQ(s.ctx.tempo.tempo, 125);
  s.tapExtended(scan::Home);
  EXPECT_EQ(s.ctx.tempo.tempo, 250);
  s.tapExtended(scan::Home);
  EXPECT_EQ(s.ctx.tempo.tempo, 255);
  EXPECT_TRUE(s.ctx.tempo.tempoClamped);
  // The keypad 8 with Num Lock on is the Up key by its scan code.
  s.tapExtended(scan::End);
  s.pressKeypad('8', scan::Up);
  s.runFor(0.05);
  // End halves 255 to 127.5, rounded up to 128, and the keypad key adds ten. Taken as the
  // character 8 it would not have stepped the tempo.
  EXPECT_EQ(s.ctx.tempo.tempo, 138);
}

// Staying one beyond the limit lets clampTempo still see a tempo out of range. A step cut to
// exactly 255 would pass as a key landing on the limit, and the clamped flag would stay off.
TEST(TempoControl, ClampTempoStepKeepsOneBeyondEachLimit) {
  EXPECT_EQ(clampTempoStep(300), 256);
  EXPECT_EQ(clampTempoStep(10), 31);
  EXPECT_EQ(clampTempoStep(120), 120);
}

}  // namespace
}  // namespace rhythmate::testing
