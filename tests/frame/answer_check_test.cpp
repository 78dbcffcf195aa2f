// Answers from the command line checked before the screen opens, with the dialog's rules.
#include "frame/answer_check.h"

#include <gtest/gtest.h>

#include <optional>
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

// Command-line answers that the dialog takes, but reads otherwise than typed: each is refused
// with the item, what it reads as and what to write instead.
struct MisreadCase {
  const char* codes;  // the answer as the line input collects it (CP437)
  const char* typed;  // the same answer as given on the command line (UTF-8)
  int item;
  const char* reading;
  const char* refusal;
};

class MisreadRhythm : public ::testing::TestWithParam<MisreadCase> {};

TEST_P(MisreadRhythm, IsRefusedNamingTheItemAndItsReading) {
  const MisreadCase& c = GetParam();
  ASSERT_TRUE(checkRhythmAnswer(c.codes).accepted) << c.codes;  // the dialog would play it
  const std::optional<Misreading> misread = misreadRhythm(c.codes);
  ASSERT_TRUE(misread) << c.codes;
  EXPECT_EQ(misread->item, c.item) << c.codes;
  EXPECT_EQ(misread->reading, c.reading) << c.codes;
  EXPECT_EQ(refusalOf(c.typed, *misread), c.refusal) << c.codes;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MisreadRhythm,
    ::testing::Values(MisreadCase{"3+3+2", "3+3+2", 1, "one beat of 3",
                                  "'3+3+2' reads as one beat of 3; separate beats with blanks"},
                      MisreadCase{"4,4,4", "4,4,4", 1, "one beat of 4",
                                  "'4,4,4' reads as one beat of 4; separate beats with blanks"},
                      MisreadCase{"4 4  3+3", "4 4  3+3", 3, "one beat of 3",
                                  "'3+3' reads as one beat of 3; separate beats with blanks"},
                      MisreadCase{
                          "-3+3+2 4 4", "-3+3+2 4 4", 1, "one accented beat of 3",
                          "'-3+3+2' reads as one accented beat of 3; separate beats with blanks"},
                      MisreadCase{"4abc 4", "4abc 4", 1, "one beat of 4",
                                  "'4abc' reads as one beat of 4; write the number alone"},
                      // An exponent letter without digits is not part of the number.
                      MisreadCase{"4 4e", "4 4e", 2, "one beat of 4",
                                  "'4e' reads as one beat of 4; write the number alone"},
                      MisreadCase{"1E1x", "1E1x", 1, "one beat of 10",
                                  "'1E1x' reads as one beat of 10; write the number alone"},
                      // A fraction is rounded, halves to the even sixteenth.
                      MisreadCase{"4.5 4", "4.5 4", 1, "one beat of 4",
                                  "'4.5' reads as one beat of 4; give whole sixteenths"},
                      MisreadCase{"4 -5.5", "4 -5.5", 2, "one accented beat of 6",
                                  "'-5.5' reads as one accented beat of 6; give whole sixteenths"},
                      MisreadCase{"4 4.01", "4 4.01", 2, "one beat of 4",
                                  "'4.01' reads as one beat of 4; give whole sixteenths"},
                      // The shorthand "-n L" reads as n beats of L.
                      MisreadCase{"-3 4x", "-3 4x", 2, "3 beats of 4",
                                  "'4x' reads as 3 beats of 4; write the number alone"},
                      MisreadCase{"-3,4 4", "-3,4 4", 1, "3 beats of 4",
                                  "'-3,4' reads as 3 beats of 4; separate beats with blanks"},
                      MisreadCase{"-2.5 4", "-2.5 4", 1, "2 beats of 4",
                                  "'-2.5' reads as 2 beats of 4; give a whole number"},
                      MisreadCase{"-3 -4.5", "-3 -4.5", 2, "3 accented beats of 4",
                                  "'-4.5' reads as 3 accented beats of 4; give whole sixteenths"},
                      MisreadCase{"-200 4", "-200 4", 1, "128 beats of 4",
                                  "'-200' reads as 128 beats of 4; a bar holds at most 128 beats"},
                      // The item is quoted as typed: ° is one CP437 code and two bytes of UTF-8.
                      MisreadCase{"4 4\xF8", "4 4°", 2, "one beat of 4",
                                  "'4°' reads as one beat of 4; write the number alone"}));

TEST(MisreadRhythm, BeatsBeyondABarAreRefusedForTheWholeLine) {
  std::string line;
  for (int beat = 1; beat <= 129; ++beat) line += "4 ";
  ASSERT_TRUE(checkRhythmAnswer(line).accepted);
  const std::optional<Misreading> misread = misreadRhythm(line);
  ASSERT_TRUE(misread);
  EXPECT_EQ(misread->item, 0);
  EXPECT_EQ(refusalOf(line, *misread), "'" + line.substr(0, 60) +
                                           "...' reads as its first 128 beats; a bar holds at "
                                           "most 128 beats");
  line.resize(128 * 2);
  EXPECT_FALSE(misreadRhythm(line)) << "128 beats";
}

TEST(MisreadRhythm, ALongItemIsCutShortBetweenCharacters) {
  std::string codes = "4";
  std::string typed = "4";
  for (int i = 0; i < 40; ++i) {
    codes += '\xF8';
    typed += "°";
  }
  const std::optional<Misreading> misread = misreadRhythm(codes);
  ASSERT_TRUE(misread);
  // 60 bytes would end inside the 30th °.
  std::string shown = "4";
  for (int i = 0; i < 29; ++i) shown += "°";
  EXPECT_EQ(refusalOf(typed, *misread),
            "'" + shown + "...' reads as one beat of 4; write the number alone");
}

TEST(MisreadRhythm, LinesReadAsTypedAreTaken) {
  // A sign, a point without a fraction, zeros after it, an exponent: the whole item is read.
  for (const char* line : {"", "   ", "-4 4 6", "+4 4. 4.0 040 1e1 1.6E+1", "-4 4", "-128 4",
                           "-3 -4", "  4  4  ", "4 x 4"}) {
    EXPECT_FALSE(misreadRhythm(line)) << line;
  }
}

TEST(MisreadTempo, AFractionIsRefusedWithTheWholeNumberItReadsAs) {
  struct Case {
    const char* answer;
    const char* refusal;
  };
  for (const Case& c : {Case{"96.5", "'96.5' reads as 96; give a whole number"},
                        Case{"31.5", "'31.5' reads as 32; give a whole number"},
                        Case{" 96.7 ", "' 96.7 ' reads as 97; give a whole number"},
                        Case{"-5.5", "'-5.5' reads as -6; give a whole number"},
                        Case{".4", "'.4' reads as 0; give a whole number"},
                        Case{"9.65E1", "'9.65E1' reads as 96; give a whole number"}}) {
    ASSERT_TRUE(isTempoNumber(c.answer)) << c.answer;
    const std::optional<Misreading> misread = misreadTempo(c.answer);
    ASSERT_TRUE(misread) << c.answer;
    EXPECT_EQ(refusalOf(c.answer, *misread), c.refusal);
  }
  // Whole numbers however written, and readings beyond every tempo, which count by sign.
  for (const char* answer :
       {"120", " 90 ", "+90", "-5", "0", "120.0", "5.", "1.25E2", "1000", "1E999", "1234567.5"}) {
    EXPECT_FALSE(misreadTempo(answer)) << answer;
  }
}

}  // namespace
}  // namespace rhythmate
