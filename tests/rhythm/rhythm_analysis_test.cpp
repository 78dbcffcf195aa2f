/*
 * Runs typed rhythm lines through analyseRhythm and checks both the bar it leaves in the rhythm
 * model and what it draws on the screen. A test sets rhythmText first, because the analysis reads
 * it and may rewrite it, then compares intervals, bar length and time signature, or the error
 * message and bell of a rejected line. Helpers turn the model into plain values that the tables
 * can hold. Each test or table case builds its own ProgramFixture, so no state passes between
 * them, though some tests analyse twice in one fixture to see what a second line changes.
 */
#include "rhythm/rhythm_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/presets.h"
#include "core/state_queries.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

// Beats count from 1, so element 0 is skipped and the table must hold at least beatCount + 1
// elements.
std::vector<int> intervalsOf(const RhythmModel& rhythm) {
  return std::vector<int>(rhythm.beatInterval.begin() + 1,
                          rhythm.beatInterval.begin() + 1 + rhythm.beatCount);
}

// Bar length is in sixteenths and signatureUnit is the number of sixteenths in one counted note.
// For "6 6" the bar is 12 and the unit 2, giving 12/2 = 6 over 16/2 = 8, so "6/8". The unit must
// not be zero, so call this only after a line has been accepted.
std::string signatureOf(const RhythmModel& rhythm) {
  int unit = rhythm.signatureUnit;
  return std::to_string(static_cast<int>(rhythm.barLength) / unit) + "/" +
         std::to_string(16 / unit);
}

// Puts a space between items but none at the ends, so a caller that appends another item must
// bring its own space.
std::string repeat(const std::string& item, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + item;
  return line;
}

// The bar length is the sum of the interval sizes without their signs: -4 4 6 gives 14. The
// largest one here, 128 * 32767 = 4194176, is still exact in a float.
struct WholeAnalysis {
  std::string typed;
  std::vector<int> intervals;
  float barLength;
  std::string signature;
};

class AcceptedLines : public ::testing::TestWithParam<WholeAnalysis> {};

TEST_P(AcceptedLines, GiveTheirBarAndTimeSignature) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  rhythm.rhythmText = GetParam().typed;
  analyseRhythm(program.ctx);
  EXPECT_TRUE(rhythm.rhythmAccepted);
  EXPECT_EQ(intervalsOf(rhythm), GetParam().intervals);
  EXPECT_EQ(rhythm.barLength, GetParam().barLength);
  EXPECT_EQ(signatureOf(rhythm), GetParam().signature);
  // The per-beat tables are sized to the bar, empty for the bar score to fill.
  std::size_t size = static_cast<std::size_t>(rhythm.beatCount) + 1;
  EXPECT_EQ(rhythm.beatLabel.size(), size);
  EXPECT_EQ(rhythm.beatRow.size(), size);
  EXPECT_EQ(rhythm.beatColumn.size(), size);
  EXPECT_EQ(rhythm.beatRestText.size(), size);
  EXPECT_EQ(rhythm.beatExtraWholeRests.size(), size);
  EXPECT_EQ(program.sim.bells(), 0);
}

// Exactly two items with a negative first one are shorthand: "-3 4" means three beats of 4, and
// "-2 -4" two beats of -4. With three or more items, as in "-4 4 6", the minus belongs to the
// first beat. Bars that mix sizes or hold negative intervals are counted in sixteenths, while some
// uniform bars get a larger unit: three 2s are 3/8, but four are 8/16.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedLines,
    ::testing::Values(
        WholeAnalysis{"", {4, 4, 4, 4}, 16, "4/4"},
        WholeAnalysis{"          ", {4, 4, 4, 4}, 16, "4/4"},
        WholeAnalysis{"4 4 4", {4, 4, 4}, 12, "3/4"},
        WholeAnalysis{"-4 4 4 4", {-4, 4, 4, 4}, 16, "16/16"},
        WholeAnalysis{"-3 4", {4, 4, 4}, 12, "3/4"},
        WholeAnalysis{"-6 6", {6, 6, 6, 6, 6, 6}, 36, "18/8"},
        WholeAnalysis{"-2 -4", {-4, -4}, 8, "8/16"}, WholeAnalysis{"6 6", {6, 6}, 12, "6/8"},
        WholeAnalysis{"2 2 2", {2, 2, 2}, 6, "3/8"},
        WholeAnalysis{"2 2 2 2", {2, 2, 2, 2}, 8, "8/16"}, WholeAnalysis{"8", {8}, 8, "8/16"},
        WholeAnalysis{"-4 4 6", {-4, 4, 6}, 14, "14/16"},
        WholeAnalysis{"4 4 4 4", {4, 4, 4, 4}, 16, "4/4"}, WholeAnalysis{"4", {4}, 4, "4/16"},
        WholeAnalysis{"16", {16}, 16, "16/16"}, WholeAnalysis{"-4 4", {4, 4, 4, 4}, 16, "4/4"},
        WholeAnalysis{"-1 5", {5}, 5, "5/16"},
        WholeAnalysis{"2 2 2 2 2 2", {2, 2, 2, 2, 2, 2}, 12, "6/8"},
        WholeAnalysis{"6 6 6", {6, 6, 6}, 18, "9/8"}, WholeAnalysis{"3 3 3", {3, 3, 3}, 9, "9/16"},
        WholeAnalysis{"  4   4  ", {4, 4}, 8, "2/4"},
        WholeAnalysis{"4.5 5.5 -2.5", {4, 6, -2}, 12, "12/16"},
        WholeAnalysis{"4abc 4", {4, 4}, 8, "2/4"},
        WholeAnalysis{"+4 4.0 40E-1", {4, 4, 4}, 12, "3/4"},
        WholeAnalysis{"32767 -32767", {32767, -32767}, 65534, "65534/16"},
        WholeAnalysis{"-128 32767", std::vector<int>(128, 32767), 4194176, "4194176/16"}));

// The count of 200 is cut to 128 beats and the line is still accepted. The bar is 128 * 4 = 512
// sixteenths, which is 128 quarters.
TEST(RhythmAnalysis, ShorthandCountIsLimitedToTheCapacity) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  rhythm.rhythmText = "-200 4";
  analyseRhythm(program.ctx);
  EXPECT_TRUE(rhythm.rhythmAccepted);
  EXPECT_EQ(intervalsOf(rhythm), std::vector<int>(128, 4));
  EXPECT_EQ(rhythm.barLength, 512);
  EXPECT_EQ(signatureOf(rhythm), "128/4");
}

TEST(RhythmAnalysis, MoreThanCapacityItemsUseTheFirst128) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  // Items 129 and 130 would make the bar non-uniform, and 130 is illegal.
  rhythm.rhythmText = repeat("2", 128) + " 7 0";
  analyseRhythm(program.ctx);
  EXPECT_TRUE(rhythm.rhythmAccepted);
  EXPECT_EQ(rhythm.beatCount, 128);
  EXPECT_EQ(rhythm.barLength, 256);
  EXPECT_EQ(signatureOf(rhythm), "256/16");
  // No bell shows that the illegal 0 in item 130 was never judged.
  EXPECT_EQ(program.sim.bells(), 0);
}

// The default bar is written back to rhythmText as well as to the screen, so later readers of the
// text see the bar in use. The echo has its own preset, and the normal foreground must be back
// afterwards.
TEST(RhythmAnalysis, EmptyLineEchoesTheDefaultBar) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  rhythm.rhythmText = "   ";
  analyseRhythm(program.ctx);
  EXPECT_EQ(rhythm.rhythmText, "4 4 4 4");
  EXPECT_EQ(program.textAt(0, 9, 14, 7), "4 4 4 4");
  for (int column = 14; column < 21; ++column) EXPECT_EQ(program.presetAt(0, 9, column), 3);
  EXPECT_EQ(program.pc.text().foreground(), program.ctx.frame.presets[1].foreground);
}

// Each echoed interval takes three cells, so three beats fill columns 14 to 22. The end row starts
// at 10 to show that the analysis moves it back to the row where the echo ends.
TEST(RhythmAnalysis, ShorthandIsEchoedExpandedAndMovesTheEndRow) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  rhythm.rhythmText = "-3 4";
  program.ctx.entry.entryEndRow = 10;
  analyseRhythm(program.ctx);
  EXPECT_EQ(program.textAt(0, 9, 14, 9), " 4  4  4 ");
  for (int column = 14; column < 23; ++column) EXPECT_EQ(program.presetAt(0, 9, column), kContrast);
  EXPECT_EQ(program.ctx.entry.entryEndRow, 9);

  // 128 echoes of "-4 " run from column 14 of row 9 to row 18.
  rhythm.rhythmText = "-128 -4";
  analyseRhythm(program.ctx);
  EXPECT_EQ(program.textAt(0, 9, 14, 6), "-4 -4 ");
  // Column 14 is offset 13 on a 40-column row, so the echo ends at offset 13 + 384 = 397, which is
  // 9 rows further down: row 18.
  EXPECT_EQ(program.ctx.entry.entryEndRow, 9 + (13 + 128 * 3) / 40);
}

// The banner is still on row 25 after an accepted line, since the analysis does not clear it
// before returning.
TEST(RhythmAnalysis, WaitBannerAndCursorAtTheStart) {
  ProgramFixture program;
  program.ctx.rhythm.rhythmText = "4 4";
  analyseRhythm(program.ctx);
  EXPECT_EQ(program.textAt(0, 25, 1, 40), "    WAIT......analyzing rhythm......    ");
  EXPECT_EQ(program.presetAt(0, 25, 1), 4);
}

struct RejectedLine {
  std::string typed;
  int firstIllegalBeat;
};

class RejectedLines : public ::testing::TestWithParam<RejectedLine> {};

// One bell is expected however many beats are illegal: "4 0 0" names beat 2 and beeps once. Bells
// are counted from before the call, so earlier ones do not matter.
TEST_P(RejectedLines, ReportTheFirstIllegalBeatWithABeep) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  rhythm.rhythmAccepted = false;
  rhythm.rhythmText = GetParam().typed;
  int bellsBefore = program.sim.bells();
  analyseRhythm(program.ctx);
  EXPECT_FALSE(rhythm.rhythmAccepted);
  EXPECT_EQ(program.sim.bells(), bellsBefore + 1);
  std::string number = std::to_string(GetParam().firstIllegalBeat);
  // The number is right-aligned in three places, which makes the message exactly 40 columns wide.
  // Beats end at 128, so the padding length cannot go below zero.
  std::string expected =
      "Interval " + std::string(3 - number.size(), ' ') + number + " has illegal size,respecify!";
  EXPECT_EQ(program.textAt(0, 25, 1, 40), expected);
  for (int column = 1; column <= 40; ++column) EXPECT_EQ(program.presetAt(0, 25, column), 2);
  EXPECT_EQ(program.pc.text().foreground(), program.ctx.frame.presets[1].foreground);
}

// An interval is illegal when it converts to 0, so 0.4 and 0.5 fail by rounding and 32768 by its
// range. Shorthand is expanded before the check: "-3 0" fails at beat 1 of three zeros. In "-32768
// 4" the first item itself reads as 0, so it is no count and is reported as beat 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, RejectedLines,
    ::testing::Values(RejectedLine{"0", 1}, RejectedLine{"4 x 4", 2}, RejectedLine{"4 0 4", 2},
                      RejectedLine{"4 0 0", 2}, RejectedLine{"-3 0", 1},
                      RejectedLine{"4 4 32768", 3}, RejectedLine{"4 -32768", 2},
                      RejectedLine{"1E9 4", 1}, RejectedLine{"4 4 1E999", 3},
                      RejectedLine{"-1E-999 4 4", 1}, RejectedLine{"4 4 4 0x10", 4},
                      RejectedLine{"inf 4 4", 1}, RejectedLine{"4 nan 4", 2},
                      RejectedLine{". 4 4", 1}, RejectedLine{"4 - 4", 2}, RejectedLine{"4 4 +", 3},
                      RejectedLine{"0.4", 1}, RejectedLine{"4 4 4 4 0.5", 5},
                      RejectedLine{"-32768 4", 1}, RejectedLine{"-0 4", 1},
                      RejectedLine{repeat("4", 99) + " 0", 100},
                      RejectedLine{repeat("4", 127) + " x", 128}, RejectedLine{"-128 0", 1}));

// Beat 1 is accented although its interval is positive; after it, only negative intervals are. The
// option is read at each call, so switching it needs no new analysis.
TEST(RhythmAnalysis, BeatIsAccentedFollowsTheAccentOption) {
  ProgramFixture program;
  RhythmModel& rhythm = program.ctx.rhythm;
  rhythm.rhythmText = "4 -4 4 -6";
  analyseRhythm(program.ctx);
  rhythm.accentsOn = true;
  std::vector<bool> on;
  for (int b = 1; b <= 4; ++b) on.push_back(beatIsAccented(program.ctx, b));
  EXPECT_EQ(on, (std::vector<bool>{true, true, false, true}));
  rhythm.accentsOn = false;
  for (int b = 1; b <= 4; ++b) EXPECT_FALSE(beatIsAccented(program.ctx, b));
}

// Without video pages the line is still judged and an error still shown, but labels and positions
// stay at their empty values. The second line also shows that a rejected one does not block the
// next.
TEST(RhythmAnalysis, WithoutVideoPagesNothingIsLaidOut) {
  ProgramFixture program(AdapterKind::Single, 'H');
  RhythmModel& rhythm = program.ctx.rhythm;
  ASSERT_TRUE(program.ctx.frame.noVideoPages);
  rhythm.rhythmText = "4 4 4 0";
  analyseRhythm(program.ctx);
  EXPECT_FALSE(rhythm.rhythmAccepted);
  EXPECT_EQ(program.textAt(0, 25, 1, 40), "Interval   4 has illegal size,respecify!");
  rhythm.rhythmText = "-4 4 6";
  analyseRhythm(program.ctx);
  EXPECT_TRUE(rhythm.rhythmAccepted);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(rhythm.beatLabel[b], "");
    EXPECT_EQ(rhythm.beatRow[b], 0);
    EXPECT_EQ(rhythm.beatColumn[b], 0);
  }
}

TEST(RhythmAnalysis, LongAndStrangeLinesAreContained) {
  struct Case {
    std::string typed;
    bool accepted;
    int beatCount;
  };
  std::string thousand;
  while (thousand.size() < 1000) thousand += "4 ";
  std::string oneItem(1000, '7');
  std::string mixed;
  for (int i = 0; i < 200; ++i) mixed += i % 3 == 0 ? "-6 " : "3.5e0 ";
  // The beat count is set for rejected lines too: 130 items of 40000 all convert to 0, yet the
  // count is 128. The mixed line starts with -6 but has 200 items, so it is no shorthand, and its
  // 3.5e0 items round to 4.
  for (const Case& c :
       {Case{thousand, true, 128}, Case{oneItem, false, 1}, Case{std::string(1000, ' '), true, 4},
        Case{repeat("40000", 130), false, 128}, Case{mixed, true, 128},
        Case{std::string(1000, '-'), false, 1}, Case{std::string(1000, '.'), false, 1}}) {
    ProgramFixture program;
    RhythmModel& rhythm = program.ctx.rhythm;
    rhythm.rhythmText = c.typed;
    analyseRhythm(program.ctx);
    EXPECT_EQ(rhythm.rhythmAccepted, c.accepted) << c.typed.substr(0, 20);
    EXPECT_EQ(rhythm.beatCount, c.beatCount) << c.typed.substr(0, 20);
  }
}

}  // namespace
}  // namespace rhythmate
