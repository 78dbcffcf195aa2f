/*
 * Pins how the number at the start of a text is read and how it becomes a beat interval or a raw
 * tempo. Two parameterized suites feed tables of text and expected result to convertInterval and
 * convertTempoAnswer, which treat out-of-range values differently. The plain tests look at
 * readLeadingNumber itself: integer part, fraction against one half, sign, size flag and the
 * position where reading stops. No state is shared, so the cases can run in any order.
 */
#include "rhythm/interval_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace rhythmate {
namespace {

// An expected interval of 0 has two meanings: a number that reads or rounds to zero, and text that
// gives no usable number.
struct IntervalCase {
  const char* item;
  int interval;
};

class IntervalConversion : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalConversion, ReadsTheLeadingDecimalNumber) {
  EXPECT_EQ(convertInterval(GetParam().item), GetParam().interval) << GetParam().item;
}

// The limit applies to the rounded value: 32767.4 rounds to 32767 and stays, while 32767.5 goes to
// its even neighbour 32768, which is out of range and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Items, IntervalConversion,
    ::testing::Values(
        // Plain integers and signs.
        IntervalCase{"4", 4}, IntervalCase{"-4", -4}, IntervalCase{"+6", 6}, IntervalCase{"0", 0},
        IntervalCase{"-0", 0}, IntervalCase{"0004", 4}, IntervalCase{"32767", 32767},
        IntervalCase{"-32767", -32767},
        // Outside -32767..32767 and overflowing readings become 0.
        IntervalCase{"32768", 0}, IntervalCase{"-32768", 0}, IntervalCase{"99999999999999", 0},
        IntervalCase{"1E9", 0}, IntervalCase{"1E999", 0}, IntervalCase{"-1E999", 0},
        IntervalCase{"1e99999999999999999999", 0},
        // Rounding halves to the even neighbour, decided on the exact decimal value.
        IntervalCase{"4.5", 4}, IntervalCase{"5.5", 6}, IntervalCase{"-2.5", -2},
        IntervalCase{"-3.5", -4}, IntervalCase{"2.5", 2}, IntervalCase{"3.5", 4},
        IntervalCase{"4.5000001", 5}, IntervalCase{"4.49999999999999999999", 4},
        IntervalCase{"4.50000000000000000001", 5}, IntervalCase{"0.5", 0}, IntervalCase{"1.5", 2},
        IntervalCase{"32767.4", 32767}, IntervalCase{"32767.5", 0}, IntervalCase{"32766.5", 32766},
        IntervalCase{"-32767.5", 0}, IntervalCase{"5.", 5}, IntervalCase{".6", 1},
        // Exponents, with E or e and an optional sign.
        IntervalCase{"4E1", 40}, IntervalCase{"4e+1", 40}, IntervalCase{"400E-2", 4},
        IntervalCase{"45E-1", 4}, IntervalCase{"55e-1", 6}, IntervalCase{"0.0004E4", 4},
        IntervalCase{"3.2767E4", 32767}, IntervalCase{"0E999", 0}, IntervalCase{"-1E-999", 0},
        IntervalCase{"1E-999", 0}, IntervalCase{"000000000000000000000000000000000008", 8},
        IntervalCase{"8.000000000000000000000000000000000000", 8},
        // An exponent letter without digits ends the number before it.
        IntervalCase{"4E", 4}, IntervalCase{"4e+", 4}, IntervalCase{"4E-x", 4},
        // Trailing text is ignored; an item that does not begin with a number reads as 0.
        IntervalCase{"4abc", 4}, IntervalCase{"6/8", 6}, IntervalCase{"x", 0}, IntervalCase{".", 0},
        IntervalCase{"-", 0}, IntervalCase{"+", 0}, IntervalCase{"--4", 0}, IntervalCase{"+-4", 0},
        IntervalCase{"E4", 0}, IntervalCase{"", 0},
        // No other notation is a number here.
        IntervalCase{"0x10", 0}, IntervalCase{"inf", 0}, IntervalCase{"-inf", 0},
        IntervalCase{"nan", 0}, IntervalCase{"infinity", 0}, IntervalCase{"1D3", 1},
        IntervalCase{"&H10", 0}, IntervalCase{"\t4", 0}));

struct TempoCase {
  const char* answer;
  int tempo;
};

class TempoAnswer : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TempoAnswer, GivesADefinedRawTempo) {
  EXPECT_EQ(convertTempoAnswer(GetParam().answer), GetParam().tempo) << GetParam().answer;
}

// Unlike an interval, a tempo may be -32768, and a value out of range does not become 0: too high
// gives 256, too low gives 9. At the low end the unrounded value decides: -32768.5 would round to
// the even -32768, which fits, yet the answer is 9.
INSTANTIATE_TEST_SUITE_P(
    Answers, TempoAnswer,
    ::testing::Values(TempoCase{"", 0}, TempoCase{"fast", 0}, TempoCase{"120", 120},
                      TempoCase{" 96", 96}, TempoCase{"1000", 1000}, TempoCase{"-5", -5},
                      TempoCase{"31.5", 32}, TempoCase{"32.5", 32}, TempoCase{"32767", 32767},
                      TempoCase{"32767.5", 256}, TempoCase{"32768", 256},
                      TempoCase{"-32768", -32768}, TempoCase{"-32768.5", 9}, TempoCase{"-32769", 9},
                      TempoCase{"1E999", 256}, TempoCase{"-1E999", 9}, TempoCase{"1E9", 256},
                      TempoCase{"-1E-999", 0}, TempoCase{"0x10", 0}, TempoCase{"inf", 0},
                      TempoCase{"200bpm", 200}));

// The fraction is judged after the exponent has moved the decimal point: 75E-1 and 0.75E1 are both
// 7.5, so both give 7 and Half.
TEST(LeadingNumber, ClassifiesTheFractionAgainstOneHalf) {
  struct Case {
    const char* text;
    std::int64_t integerPart;
    FractionPart fraction;
  };
  for (const Case& c :
       {Case{"7", 7, FractionPart::Zero}, Case{"7.25", 7, FractionPart::BelowHalf},
        Case{"7.5", 7, FractionPart::Half}, Case{"7.50", 7, FractionPart::Half},
        Case{"7.51", 7, FractionPart::AboveHalf}, Case{"7.9", 7, FractionPart::AboveHalf},
        Case{"0.05", 0, FractionPart::BelowHalf}, Case{"75E-1", 7, FractionPart::Half},
        Case{"0.75E1", 7, FractionPart::Half}, Case{"999999.5", 999999, FractionPart::Half}}) {
    LeadingNumber number = readLeadingNumber(c.text);
    EXPECT_TRUE(number.found) << c.text;
    EXPECT_FALSE(number.huge) << c.text;
    EXPECT_EQ(number.integerPart, c.integerPart) << c.text;
    EXPECT_EQ(number.fraction, c.fraction) << c.text;
  }
  // An integer part of 999999 is still exact, as the last case above shows, but 1000000 is already
  // huge. The sign is kept for a huge number too, and tempo answers need it to tell 256 from 9.
  EXPECT_TRUE(readLeadingNumber("1000000").huge);
  EXPECT_TRUE(readLeadingNumber("-1E999").negative);
  EXPECT_FALSE(readLeadingNumber("-x").found);
}

// Where the reading stops: the rest of an item is what the reading leaves out. An exponent
// letter without digits is not part of the number.
TEST(LeadingNumber, EndsWhereTheReadingStops) {
  struct Case {
    const char* text;
    std::size_t end;
  };
  // The end counts from the start of the text, so skipped leading spaces are included: in "  4,4"
  // the digit sits at index 2 and the end is 3.
  for (const Case& c :
       {Case{"3+3+2", 1}, Case{"  4,4", 3}, Case{"-4", 2}, Case{"+12x", 3}, Case{"4.5x", 3},
        Case{"5.", 2}, Case{".5", 2}, Case{"1e", 1}, Case{"1e+", 1}, Case{"1E2x", 3},
        Case{"2.5E+1", 6}, Case{"0E5", 3}, Case{"1E999", 5}, Case{"4 4", 1}}) {
    const LeadingNumber number = readLeadingNumber(c.text);
    EXPECT_TRUE(number.found) << c.text;
    EXPECT_EQ(number.end, c.end) << c.text;
  }
}

// Thousands of digits must neither overflow a counter nor change the result. The last item has an
// exponent of 3000 zeros, which is just 0, so it reads as a hair above 4 and rounds to 4.
TEST(LeadingNumber, SurvivesVeryLongItems) {
  std::string digits(5000, '9');
  EXPECT_EQ(convertInterval(digits), 0);
  EXPECT_EQ(convertTempoAnswer(digits), 256);
  std::string small = "0." + std::string(5000, '0') + "1";
  EXPECT_EQ(convertInterval(small), 0);
  std::string four = "4." + std::string(5000, '0') + "1E" + std::string(3000, '0');
  EXPECT_EQ(convertInterval(four), 4);
}

}  // namespace
}  // namespace rhythmate
