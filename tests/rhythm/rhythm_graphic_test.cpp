#include "rhythm/rhythm_graphic.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "rhythm/rhythm_analysis.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

// The picture with its gaps: 'L' for the left-half block, 'R' for the right-half block.
std::string pictureOf(const std::string& codes) {
  std::string shape;
  for (char c : codes) {
    unsigned char code = static_cast<unsigned char>(c);
    shape += code == 219 ? '#' : code == 221 ? 'L' : code == 222 ? 'R' : '?';
  }
  return shape;
}

std::string withGaps(std::initializer_list<std::pair<int, char>> gaps) {
  std::string shape(40, '#');
  for (auto [character, half] : gaps) shape[character - 1] = half;
  return shape;
}

struct GraphicCase {
  const char* typed;
  std::string shape;
};

class RhythmGraphic : public ::testing::TestWithParam<GraphicCase> {};

TEST_P(RhythmGraphic, ShowsEveryBeatAsAHalfCharacterGap) {
  ProgramFixture program;
  program.ctx.rhythm.rhythmText = GetParam().typed;
  analyseRhythm(program.ctx);
  ASSERT_TRUE(program.ctx.rhythm.rhythmAccepted);
  EXPECT_EQ(pictureOf(rhythmGraphicOf(program.ctx.rhythm)), GetParam().shape) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(
    Bars, RhythmGraphic,
    ::testing::Values(GraphicCase{"4 4 4 4",
                                  withGaps({{10, 'L'}, {20, 'L'}, {30, 'L'}, {40, 'L'}})},
                      GraphicCase{"8", withGaps({{40, 'L'}})},
                      // x = 1 + 4 * 80 / 14 = 23.857 and 46.714: characters 12 and 23.
                      GraphicCase{"-4 4 6", withGaps({{12, 'L'}, {23, 'L'}, {40, 'L'}})},
                      // x = 6 lands exactly on an even step: the right-half block of character 3.
                      GraphicCase{"1 15", withGaps({{3, 'R'}, {40, 'L'}})},
                      // 128 beats: boundary k falls on x = 1 + 0.625 k, three or four
                      // to a character. The last in each character is past its whole step
                      // (x = 6 gives the right half of character 3, but 6.625 then takes the
                      // left half), so all forty characters show the left-half gap.
                      GraphicCase{"-128 3", std::string(40, 'L')}));

TEST(RhythmGraphic, IsShownOnTheMessageLineAtOnce) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  ctx.rhythm.rhythmText = "4 4 4 4";
  analyseRhythm(ctx);
  ctx.frame.message.standardIndex = 4;
  drawRhythmGraphic(ctx);
  EXPECT_EQ(ctx.frame.message.standardIndex, 1);
  EXPECT_EQ(ctx.frame.standardLines[1], rhythmGraphicOf(ctx.rhythm));
  std::string expected = utf8OfCp437(ctx.frame.standardLines[1]);
  EXPECT_EQ(program.textAt(0, 25, 1, 40), expected);
  EXPECT_EQ(program.textAt(0, 25, 9, 3), "█▌█");
  EXPECT_EQ(program.textAt(0, 25, 40, 1), "▌");
}

}  // namespace
}  // namespace rhythmate
