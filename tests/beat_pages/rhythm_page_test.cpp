/*
 * Checks how the sounding beat is coloured on the Rhythm page and on the Main page's beat line.
 * One group of tests types keys and samples the screen after each displayed beat of a simulated
 * run; the other writes the engine state directly and calls the update functions once, which
 * reaches states that are hard to time. Both rely on highlightedBeat, which names the lit label so
 * that the next update can put it back to its resting preset, and which is 0 when no label is lit.
 */
#include "beat_pages/rhythm_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat_pages/beat_indicators.h"
#include "beat_pages/beat_watch.h"
#include "core/page_ids.h"
#include "core/presets.h"
#include "core/screen.h"
#include "core/shared_fields.h"
#include "core/state_queries.h"
#include "main_pages/main_page_fields.h"
#include "support/engine_session.h"

namespace rhythmate::testing {
namespace {

// Presets of the labels of a bar on row 5, by beat.
std::vector<int> labelPresets(const Session& s) {
  std::vector<int> presets;
  const RhythmModel& rhythm = s.ctx.rhythm;
  for (int beat = 1; beat <= rhythm.beatCount; ++beat) {
    // Group 1 gives 3 × 1 + 2 = row 5. A beat that found no room has beatRow 0 and would map to
    // row 2, the header, so use this for bars that fit the page. Beat b ends up at index b - 1.
    presets.push_back(
        s.presetAt(kRhythmVideoPage, 3 * rhythm.beatRow[beat] + 2, rhythm.beatColumn[beat]));
  }
  return presets;
}

// The number is right-aligned in columns 38 to 40, so column 40 holds a digit for numbers of one,
// two or three places. After a finish the Pause status covers the same column, and its preset is
// read instead.
int beatNumberPreset(const Session& s) {
  return s.presetAt(kRhythmVideoPage, 2, 40);
}

TEST(RhythmPage, LightsEachBeatOfTheBarInTurnWithItsNumberAndTheBarNumber) {
  Session s;
  s.enter("4 -4 4 4");
  s.tapExtended(scan::F2);
  s.press(' ');
  std::vector<std::vector<int>> labels;
  std::vector<std::string> numbers, bars;
  std::vector<int> numberPresets;
  // Five beats in a bar of four, so the last sample shows the wrap to beat 1 of bar 2 and the
  // label of beat 4 back at rest.
  runBeats(s, 5, [&](const DisplayedBeat&) {
    labels.push_back(labelPresets(s));
    numbers.push_back(s.textAt(kRhythmVideoPage, 2, 38, 3));
    numberPresets.push_back(beatNumberPreset(s));
    bars.push_back(s.textAt(kRhythmVideoPage, 2, 26, 3));
  });
  // Colour presets 3 (inverse) for the sounding beat, 4 (bright) when it is accented.
  EXPECT_EQ(labels, (std::vector<std::vector<int>>{
                        {4, 1, 1, 1}, {1, 4, 1, 1}, {1, 1, 3, 1}, {1, 1, 1, 3}, {4, 1, 1, 1}}));
  EXPECT_EQ(numbers, (std::vector<std::string>{"  1", "  2", "  3", "  4", "  1"}));
  EXPECT_EQ(numberPresets, (std::vector<int>{3, 3, 1, 1, 3}));
  EXPECT_EQ(bars, (std::vector<std::string>{" 1 ", " 1 ", " 1 ", " 1 ", " 2 "}));
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 5, 14, 8), "4 -4 4 4");
}

TEST(RhythmPage, AFinishMarksTheBeatNumberAndRemovesTheHighlightAtItsEnd) {
  Session s;
  s.enter("4 -4 4 4");
  s.tapExtended(scan::F2);
  s.press(' ');
  runBeats(s, 1, [](const DisplayedBeat&) {});
  s.press(' ');  // Finish at the end of this bar
  std::vector<int> numberPresets;
  // The samples are beats 2, 3 and 4 of the finishing bar and then the closing downbeat, one more
  // than the beats left in the bar.
  runBeats(s, 4, [&](const DisplayedBeat&) { numberPresets.push_back(beatNumberPreset(s)); });
  ASSERT_TRUE(isIdle(s.ctx));
  // Plain beats of a finishing bar in preset 5; the accent keeps its colour. The final
  // downbeat writes no beat number: the Pause status takes its place.
  EXPECT_EQ(numberPresets, (std::vector<int>{3, 5, 5, 2}));
  EXPECT_EQ(labelPresets(s), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(s.ctx.rhythmPage.highlightedBeat, 0);
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 26, 3), " 1 ");
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 32, 9), "  Pause  ");
}

TEST(RhythmPage, TheHiddenPageLosesItsHighlightAtTheFinishToo) {
  Session s;
  s.enter("4 4 4 4");
  s.press(' ');
  runBeats(s, 2, [](const DisplayedBeat&) {});
  s.tapExtended(scan::F2);  // brings the page up to the beat sounding
  EXPECT_EQ(s.ctx.rhythmPage.highlightedBeat, s.ctx.engine.currentBeat);
  // Leaves the page with a label still lit, so the finish has to clear a highlight on a page that
  // is not being shown.
  s.tapExtended(scan::F10);
  s.tap(' ');
  runBeats(s, 6, [](const DisplayedBeat&) {});
  ASSERT_TRUE(isIdle(s.ctx));
  EXPECT_EQ(labelPresets(s), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(s.ctx.rhythmPage.highlightedBeat, 0);
}

TEST(RhythmPage, TheSingleBeatOfAOneBeatBarIsLitInEveryOtherBar) {
  Session s;
  s.enter("4");
  s.tapExtended(scan::F2);
  s.press(' ');
  std::vector<int> labels, numbers;
  runBeats(s, 4, [&](const DisplayedBeat&) {
    labels.push_back(labelPresets(s)[0]);
    numbers.push_back(beatNumberPreset(s));
  });
  // Were the one label lit in bar after bar, nothing would change on the page from beat to beat;
  // odd bars light it and even bars do not.
  EXPECT_EQ(labels, (std::vector<int>{3, 1, 3, 1}));
  EXPECT_EQ(numbers, (std::vector<int>{3, 1, 3, 1}));
}

// One engine state and the three colours it must give. In the table below, lateness outranks the
// accent for the beat number and the beat line but leaves the label's colour alone, and an accent
// outranks the finishing colour.
struct ColourCase {
  const char* name;
  const char* rhythm;
  bool accents;
  RunState runState;
  int beat;
  bool late;
  // Varies in the table just for one-beat bars, where 3 is a lit bar and 2 an unlit one.
  float barNumber;
  int numberPreset;    // the Rhythm page's beat number
  int labelPreset;     // the lit label
  int beatLinePreset;  // the Main page's beat line
};

class BeatColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(BeatColours, FollowLatenessAccentsAndTheRunState) {
  const ColourCase& c = GetParam();
  EngineSession s;
  s.accept(c.rhythm, 120, c.accents);
  EngineState& engine = s.ctx.engine;
  engine.runState = c.runState;
  engine.currentBeat = c.beat;
  engine.beatStepLate = c.late;
  engine.barNumber = c.barNumber;
  updateRhythmPage(s.ctx);
  // Two blanks pad the number to the field's width, which holds for the single-digit beats used in
  // the table.
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 38, 3), "  " + std::to_string(c.beat));
  EXPECT_EQ(beatNumberPreset(s), c.numberPreset);
  EXPECT_EQ(labelPresets(s)[c.beat - 1], c.labelPreset);

  showBeatInfo(s.ctx);
  EXPECT_EQ(s.textAt(0, 17, 23, 9), "Len│Beat:");
  EXPECT_EQ(s.textAt(0, 17, 38, 3), "  " + std::to_string(c.beat));
  EXPECT_EQ(s.presetAt(0, 17, 40), c.beatLinePreset);
  // The caption in front must stay in preset 1 whatever colour the number takes.
  EXPECT_EQ(s.presetAt(0, 17, 23), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BeatColours,
    ::testing::Values(
        ColourCase{"Plain", "4 -4 4 4", true, RunState::Run, 3, false, 1, 1, 3, 1},
        ColourCase{"Accented", "4 -4 4 4", true, RunState::Run, 2, false, 1, 3, 4, 3},
        ColourCase{"Downbeat", "4 -4 4 4", true, RunState::Run, 1, false, 1, 3, 4, 3},
        ColourCase{"AccentsOff", "4 -4 4 4", false, RunState::Run, 2, false, 1, 1, 3, 1},
        ColourCase{"LateBeat", "4 -4 4 4", true, RunState::Run, 2, true, 1, 2, 4, 2},
        ColourCase{"FinishingPlain", "4 -4 4 4", true, RunState::Finish, 3, false, 1, 5, 3, 1},
        ColourCase{"FinishingAccent", "4 -4 4 4", true, RunState::Finish, 2, false, 1, 3, 4, 3},
        ColourCase{"ResettingPlain", "4 -4 4 4", true, RunState::Reset, 4, false, 1, 4, 3, 1},
        ColourCase{"OneBeatOddBar", "4", true, RunState::Run, 1, false, 3, 3, 3, 3},
        ColourCase{"OneBeatEvenBar", "4", true, RunState::Run, 1, false, 2, 1, 1, 1},
        ColourCase{"OneBeatLate", "4", true, RunState::Run, 1, true, 2, 2, 1, 2}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST(RhythmPage, AMissedBarStartShowsInTheBarNumberAndBeatsOffThePageAreNotLit) {
  EngineSession s;
  std::string line;
  for (int i = 0; i < 128; ++i) line += i ? " -4" : "-4";
  s.accept(line);
  EngineState& engine = s.ctx.engine;
  engine.runState = RunState::Run;
  engine.barNumber = 7;
  // A negative age here stands for a missed bar start, which turns the bar number to preset 2
  // below.
  s.ctx.stats.missedTimingAge = -2;
  updateRhythmPage(s.ctx);
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 26, 3), " 7 ");
  EXPECT_EQ(s.presetAt(kRhythmVideoPage, 2, 27), 2);
  EXPECT_EQ(s.ctx.rhythmPage.highlightedBeat, 1);

  // Confirms the premise first: of 128 labels two characters wide, beat 100 has no place on the
  // page.
  ASSERT_EQ(s.ctx.rhythm.beatRow[100], 0);
  engine.currentBeat = 100;
  updateRhythmPage(s.ctx);
  EXPECT_EQ(s.ctx.rhythmPage.highlightedBeat, 0);
  EXPECT_EQ(s.presetAt(kRhythmVideoPage, 5, 14), 1);  // beat 1 no longer lit
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 38, 3), "100");
}

TEST(RhythmPage, TheFinalDownbeatLeavesTheBeatNumberAndClearsTheHighlight) {
  EngineSession s;
  s.accept("4 4 4 4");
  EngineState& engine = s.ctx.engine;
  engine.runState = RunState::Finish;
  engine.currentBeat = 3;
  engine.barNumber = 5;
  updateRhythmPage(s.ctx);
  ASSERT_EQ(s.ctx.rhythmPage.highlightedBeat, 3);

  engine.currentBeat = 1;
  // With the finish pending, beat 1 ends the run instead of opening a bar: number 3 and bar 5 stay
  // on the screen while the label goes dark.
  engine.finishPending = true;
  updateRhythmPage(s.ctx);
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 38, 3), "  3");
  EXPECT_EQ(s.textAt(kRhythmVideoPage, 2, 26, 3), " 5 ");
  EXPECT_EQ(labelPresets(s), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(s.ctx.rhythmPage.highlightedBeat, 0);
}

TEST(TempoField, ShowsAClampedTempoAsAnAlertAndAnAutomaticChangeBrightly) {
  EngineSession s;
  s.accept("4 4 4 4");
  struct Case {
    bool clamped;
    int autoChange;
    int preset;
  };
  // The middle case has both a clamp and an accelerando, so it shows that the clamp colour wins.
  // The first sets neither and keeps preset 6, the one applied just before printing.
  for (const Case& c : {Case{false, 0, 6}, Case{true, 1, 2}, Case{false, -1, 5}}) {
    s.ctx.tempo.tempoClamped = c.clamped;
    s.ctx.autoTempo.autoChange = c.autoChange;
    s.ctx.tempo.tempo = 45;
    applyPreset(s.ctx, kLabel);  // the colours in force stay for a plain tempo
    at(s.ctx, 10, 1);
    printTempoField(s.ctx);
    EXPECT_EQ(s.textAt(0, 10, 1, 3), " 45");
    // Read at column 2 because column 1 of " 45" is the blank sign position.
    EXPECT_EQ(s.presetAt(0, 10, 2), c.preset);
    EXPECT_EQ(s.ctx.pc.text().foreground(), s.ctx.frame.presets[1].foreground);
  }
}

}  // namespace
}  // namespace rhythmate::testing
