/*
 * Feeds rhythm lines through the analysis and the page drawing, then reads back screen cells,
 * colour presets and the rows and columns recorded for the beats. The fixture's analyse step has
 * to come first in a test, since it fills the rhythm state that the drawing and the later checks
 * use. Group g of a bar takes row 3g + 1 for beat numbers, 3g + 2 for lengths and 3g + 3 for a
 * rule, which gives the row arguments below. The cases cover a short bar, a wrapped one, one too
 * long for the page, a rejected line and a wide time signature.
 */
#include "beat_pages/rhythm_page_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "core/page_ids.h"
#include "rhythm/rhythm_analysis.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

std::string repeat(const std::string& item, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + item;
  return line;
}

std::string rule(const std::string& character) {
  std::string line;
  // Appends forty strings, not forty chars, because a box-drawing character takes several bytes in
  // UTF-8; the result compares directly with a full screen row.
  for (int i = 0; i < 40; ++i) line += character;
  return line;
}

class RhythmPageLayout : public ::testing::Test {
 protected:
  void analyse(const std::string& line) {
    // Clears the flag left by an earlier line, so a test that analyses two lines cannot mistake
    // the first acceptance for the second.
    program.ctx.rhythm.rhythmAccepted = false;
    program.ctx.rhythm.rhythmText = line;
    analyseRhythm(program.ctx);
    drawRhythmLayout(program.ctx);
  }
  std::string row(int r) { return program.textAt(kRhythmPage, r, 1, 40); }
  int preset(int r, int c) { return program.presetAt(kRhythmPage, r, c); }

  ProgramFixture program;
};

TEST_F(RhythmPageLayout, SkeletonHeadAndHints) {
  analyse("4 4 4 4");
  EXPECT_EQ(row(1), "F1: Help ║TimeSign: 4/4       Beats:   4");
  EXPECT_EQ(program.textAt(kRhythmPage, 2, 1, 26), "F10:Main ║Tempo:     Bar: ");
  EXPECT_EQ(program.textAt(kRhythmPage, 2, 32, 9), "  Pause  ");
  EXPECT_EQ(row(3), rule("═").replace(27, 3, "╩"));  // "═" is 3 bytes in UTF-8
  EXPECT_EQ(program.textAt(kRhythmPage, 4, 1, 12), "Beat number:");
  EXPECT_EQ(program.textAt(kRhythmPage, 5, 1, 12), "Beat length:");
  EXPECT_EQ(program.textAt(kRhythmPage, 9, 3, 35), "(Accented beats displayed brightly)");
  EXPECT_EQ(row(12), "(Auto-changing tempo displayed brightly)");
  EXPECT_EQ(program.textAt(kRhythmPage, 15, 5, 31), "(Tempo in crotchets per minute)");
  EXPECT_EQ(program.textAt(kRhythmPage, 18, 10, 22), "(Beat length in 16ths)");
  EXPECT_EQ(row(21), "Rest of page reserved for more beats/bar");
  EXPECT_EQ(program.textAt(kRhythmPage, 24, 5, 32), "SPACE: START/FINISH/RESET/CANCEL");
  EXPECT_EQ(preset(1, 1), 5);
  EXPECT_EQ(preset(2, 9), 5);
  EXPECT_EQ(preset(1, 10), 1);
  EXPECT_EQ(preset(2, 32), 2);
  EXPECT_EQ(preset(9, 3), 6);
  EXPECT_EQ(preset(21, 40), 6);
  EXPECT_EQ(preset(24, 5), 1);
  // Output is back on the Main page, in preset 1.
  EXPECT_EQ(program.pc.text().activePage(), 0);
  EXPECT_EQ(program.ctx.frame.page.activePage, 0);
  EXPECT_EQ(program.pc.text().foreground(), program.ctx.frame.presets[1].foreground);
}

TEST_F(RhythmPageLayout, OneLineGroupForFourCrotchets) {
  analyse("4 4 4 4");
  const RhythmModel& rhythm = program.ctx.rhythm;
  EXPECT_EQ(program.textAt(kRhythmPage, 4, 13, 9), " 1 2 3 4 ");
  EXPECT_EQ(program.textAt(kRhythmPage, 5, 13, 9), " 4 4 4 4 ");
  for (int b = 1; b <= 4; ++b) {
    EXPECT_EQ(rhythm.beatRow[b], 1);
    EXPECT_EQ(rhythm.beatColumn[b], 12 + 2 * b);
    EXPECT_EQ(rhythm.beatLabel[b], "4");
    // Beat 1 gets preset 5 although its length carries no minus sign: the downbeat counts as
    // accented.
    EXPECT_EQ(preset(4, 12 + 2 * b), b == 1 ? 5 : 6);
    EXPECT_EQ(preset(5, 12 + 2 * b), 1);
  }
  EXPECT_EQ(row(6), rule("═"));
  EXPECT_EQ(program.ctx.rhythmPage.layoutGroup, 1);
}

TEST_F(RhythmPageLayout, LabelsThatWouldPassColumn40StartTheNextGroup) {
  // Fourteen labels of one character fill columns 14 to 40; the fifteenth starts group 2.
  analyse(repeat("4", 14) + " -12 4");
  const RhythmModel& rhythm = program.ctx.rhythm;
  EXPECT_EQ(rhythm.beatColumn[14], 40);
  EXPECT_EQ(rhythm.beatRow[14], 1);
  EXPECT_EQ(program.textAt(kRhythmPage, 4, 40, 1), "4");
  EXPECT_EQ(program.textAt(kRhythmPage, 4, 32, 1), "0");  // beats above 9 show their last digit
  EXPECT_EQ(program.textAt(kRhythmPage, 4, 36, 1), "2");
  EXPECT_EQ(row(6), rule("─"));
  EXPECT_EQ(rhythm.beatRow[15], 2);
  EXPECT_EQ(rhythm.beatColumn[15], 1);
  EXPECT_EQ(rhythm.beatLabel[15], "-12");
  EXPECT_EQ(program.textAt(kRhythmPage, 7, 1, 5), "5   6");
  EXPECT_EQ(program.textAt(kRhythmPage, 8, 1, 6), "-12 4 ");
  EXPECT_EQ(preset(7, 1), 5);  // a negative interval
  EXPECT_EQ(preset(7, 5), 6);
  // Column 1 plus the three characters of "-12" and one blank.
  EXPECT_EQ(rhythm.beatColumn[16], 5);
  EXPECT_EQ(row(9), rule("═"));  // the closing rule over the first hint line
}

TEST_F(RhythmPageLayout, FullPageLeavesTheLastBeatsWithoutARow) {
  // The first number acts as a repeat count: 128 beats of -4, hence 128 × 4 = 512 sixteenths in
  // the time signature checked at the end.
  analyse("-128 -4");
  const RhythmModel& rhythm = program.ctx.rhythm;
  ASSERT_TRUE(rhythm.rhythmAccepted);
  int laidOut = 0;
  for (int b = 1; b <= 128; ++b) laidOut += rhythm.beatRow[b] > 0;
  // A label "-4" and its blank take 3 columns, so nine fit from column 14 and thirteen in each of
  // the six later groups: 9 + 6 × 13 = 87.
  EXPECT_EQ(laidOut, 87);
  // Group 1 holds 9 beats in columns 14 to 39, each later group 13 beats.
  EXPECT_EQ(rhythm.beatColumn[9], 38);
  EXPECT_EQ(rhythm.beatRow[9], 1);
  EXPECT_EQ(rhythm.beatRow[10], 2);
  EXPECT_EQ(rhythm.beatColumn[10], 1);
  EXPECT_EQ(rhythm.beatRow[87], 7);
  EXPECT_EQ(rhythm.beatColumn[87], 37);
  for (int b = 88; b <= 128; ++b) EXPECT_EQ(rhythm.beatRow[b], 0) << b;
  // Zero marks a bar that ran out of rows, where the four-crotchet bar leaves 1.
  EXPECT_EQ(program.ctx.rhythmPage.layoutGroup, 0);
  for (int g = 2; g <= 8; ++g) EXPECT_EQ(row(3 * g), rule("─")) << "group " << g;
  EXPECT_EQ(program.textAt(kRhythmPage, 23, 1, 6), "-4 -4 ");
  EXPECT_EQ(program.textAt(kRhythmPage, 7, 1, 4), "0  1");   // beats 10 and 11
  EXPECT_EQ(program.textAt(kRhythmPage, 22, 1, 4), "5  6");  // beats 75 and 76
  for (int c = 1; c <= 37; c += 3) EXPECT_EQ(preset(22, c), 5);
  EXPECT_EQ(row(1), "F1: Help ║TimeSign: 512/16    Beats: 128");
}

TEST_F(RhythmPageLayout, RejectedLineKeepsItsFirstBeatsUntilTheNextAnalysis) {
  analyse("4 4 4 4 0 4");
  EXPECT_FALSE(program.ctx.rhythm.rhythmAccepted);
  EXPECT_EQ(program.textAt(kRhythmPage, 5, 13, 10), " 4 4 4 4  ");
  EXPECT_NE(row(6), rule("═"));  // no closing rule for a rejected line
  analyse("8 8");
  EXPECT_TRUE(program.ctx.rhythm.rhythmAccepted);
  // The blanks where beats 3 and 4 stood show that the labels of the rejected line were wiped, not
  // just overwritten by the shorter bar.
  EXPECT_EQ(program.textAt(kRhythmPage, 5, 13, 10), " 8 8      ");
  EXPECT_EQ(program.textAt(kRhythmPage, 4, 13, 10), " 1 2      ");
  EXPECT_EQ(row(6), rule("═"));
}

TEST_F(RhythmPageLayout, LongNumeratorStartsOneColumnLeft) {
  // 128 × 32767 = 4194176 has seven digits, so the number also takes the column that stays blank
  // after the colon for shorter ones.
  analyse("-128 32767");
  EXPECT_EQ(row(1), "F1: Help ║TimeSign:4194176/16 Beats: 128");
}

}  // namespace
}  // namespace rhythmate
