// Answers from the command line checked before the screen opens, with the dialog's rules.
#include "frame/answer_check.h"

#include <gtest/gtest.h>

#include <string>

namespace rhythmate {
namespace {

// One option line with the verdict it must get. Only one of the last two fields is compared,
// chosen by accepted; the other is written as 0 and has no effect.
struct RhythmOptionCase {
  const char* line;
  bool accepted;
  int illegalInterval;  // when rejected
  int beatCount;        // when accepted
};

class RhythmOption : public ::testing::TestWithParam<RhythmOptionCase> {};

TEST_P(RhythmOption, IsJudgedAsTheDialogJudgesIt) {
  const RhythmOptionCase& c = GetParam();
  const RhythmVerdict verdict = checkRhythmAnswer(c.line);
  EXPECT_EQ(verdict.accepted, c.accepted);
  if (c.accepted) {
    EXPECT_EQ(verdict.beatCount, c.beatCount);
  } else {
    EXPECT_EQ(verdict.illegalInterval, c.illegalInterval);
  }
}

// Exactly two numbers with a negative first are the shorthand, so "-4 4" gives four beats while
// "-4 4 6" counts as three plain intervals. A refused line reports the position of its first bad
// number counted from 1: 40000 stands fifth and gives 5. A zero length in the shorthand is
// reported as interval 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, RhythmOption,
    ::testing::Values(RhythmOptionCase{"", true, 0, 4},          // the default bar
                      RhythmOptionCase{"   ", true, 0, 4},       //
                      RhythmOptionCase{"-4 4 6", true, 0, 3},    //
                      RhythmOptionCase{"-4 4", true, 0, 4},      // the shorthand: four beats of 4
                      RhythmOptionCase{"-200 4", true, 0, 128},  // at most 128 beats
                      RhythmOptionCase{"4.5 5.5 4abc", true, 0, 3},
                      RhythmOptionCase{"4 x 4", false, 2, 0},  // not a number
                      RhythmOptionCase{"4 0 4", false, 2, 0},  //
                      RhythmOptionCase{"-3 0", false, 1, 0},   // three beats of 0
                      RhythmOptionCase{"4 4 4 4 40000", false, 5, 0},
                      RhythmOptionCase{"4 -32768", false, 2, 0},  // beyond -32767
                      RhythmOptionCase{"1E9", false, 1, 0}));

struct TempoOptionCase {
  const char* answer;
  bool number;
};

class TempoOption : public ::testing::TestWithParam<TempoOptionCase> {};

// Judges the form alone, not the size: "-5" and "1E999" pass here as numbers.
TEST_P(TempoOption, MustBeOneNumber) {
  EXPECT_EQ(isTempoNumber(GetParam().answer), GetParam().number) << GetParam().answer;
}

// Blanks around the number are allowed but not inside it, as "12 0" shows. A decimal point needs a
// digit on at least one side, an exponent needs digits of its own, and trailing letters or a
// hexadecimal prefix spoil the answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, TempoOption,
    ::testing::Values(
        TempoOptionCase{"120", true}, TempoOptionCase{" 90 ", true}, TempoOptionCase{"+90", true},
        TempoOptionCase{"-5", true}, TempoOptionCase{"31.5", true}, TempoOptionCase{".5", true},
        TempoOptionCase{"5.", true}, TempoOptionCase{"1e2", true}, TempoOptionCase{"1E999", true},
        TempoOptionCase{"2.5E+1", true}, TempoOptionCase{"", false}, TempoOptionCase{" ", false},
        TempoOptionCase{"fast", false}, TempoOptionCase{"120bpm", false},
        TempoOptionCase{"12 0", false}, TempoOptionCase{"1e", false}, TempoOptionCase{"1e+", false},
        TempoOptionCase{".", false}, TempoOptionCase{"-", false}, TempoOptionCase{"0x78", false}));

}  // namespace
}  // namespace rhythmate
