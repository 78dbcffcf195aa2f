/*
 * Pins the edge values of the rounding, streak, digit-count, modulo and number-to-text helpers.
 */
#include "core/numeric_helpers.h"

#include <gtest/gtest.h>

#include "platform/program_error.h"

namespace rhythmate {
namespace {

TEST(Helpers, RoundingRules) {
  EXPECT_EQ(roundHalfAway(2.5), 3);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(181.5), 182);
  EXPECT_EQ(roundHalfAway(-0.4), 0);
  // Assignment to an integer: halves to even.
  EXPECT_EQ(toInt16(2.5), 2);
  EXPECT_EQ(toInt16(3.5), 4);
  EXPECT_EQ(toInt16(-2.5), -2);
  EXPECT_EQ(toInt16(32767.4), 32767);
  // The half goes to the even neighbour, 32768, which no longer fits 16 bits.
  EXPECT_THROW(toInt16(32767.5), ProgramError);
  EXPECT_THROW(toInt16(-40000), ProgramError);
}

TEST(Helpers, StreaksRestartAndStop) {
  // A streak of the other sign restarts at 1 or -1, and 9 or -9 is the end of the count.
  EXPECT_EQ(streakUp(-4), 1);
  EXPECT_EQ(streakUp(9), 9);
  EXPECT_EQ(streakUp(3), 4);
  EXPECT_EQ(streakDown(3), -1);
  EXPECT_EQ(streakDown(-9), -9);
  EXPECT_EQ(streakDown(-2), -3);
}

TEST(Helpers, DigitCountAndRealMod) {
  EXPECT_EQ(digitCount(0), 1);
  EXPECT_EQ(digitCount(9.4), 1);
  // The value is rounded before its digits are counted: 9.5 becomes 10.
  EXPECT_EQ(digitCount(9.5), 2);
  EXPECT_EQ(digitCount(-123456), 6);
  EXPECT_EQ(digitCount(1234567), 7);
  EXPECT_DOUBLE_EQ(realMod(5, 2), 1);
  EXPECT_DOUBLE_EQ(realMod(-1, 2), 1);
  EXPECT_DOUBLE_EQ(realMod(4, 2), 0);
}

TEST(Helpers, StrOfHasTheSignPosition) {
  EXPECT_EQ(strOf(6), " 6");
  EXPECT_EQ(strOf(-1), "-1");
  EXPECT_EQ(strOf(0), " 0");
}

}  // namespace
}  // namespace rhythmate
