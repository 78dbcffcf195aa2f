#include "engine/bar_score.h"

#include <gtest/gtest.h>

namespace rhythmate {
namespace {

struct RestCase {
  int interval;
  const char* restText;
  int extraWholeRests;
};

class BeatRestsExamples : public ::testing::TestWithParam<RestCase> {};

TEST_P(BeatRestsExamples, FillTheBeatAfterItsClick) {
  BeatRests rests = beatRestsFor(GetParam().interval);
  EXPECT_EQ(rests.restText, GetParam().restText) << "L = " << GetParam().interval;
  EXPECT_EQ(rests.extraWholeRests, GetParam().extraWholeRests) << "L = " << GetParam().interval;
}

INSTANTIATE_TEST_SUITE_P(Intervals, BeatRestsExamples,
                         ::testing::Values(RestCase{1, "", -1}, RestCase{2, "P16", -1},
                                           RestCase{3, "P8", -1}, RestCase{4, "P8.", -1},
                                           RestCase{6, "P4P16", -1}, RestCase{8, "P4..", -1},
                                           RestCase{12, "P2P8.", -1}, RestCase{16, "P2...", -1},
                                           RestCase{17, "P1", 0}, RestCase{24, "P1P4..", 0},
                                           RestCase{25, "P1.", 0}, RestCase{32, "P1....", 0},
                                           RestCase{33, "P1", 1}, RestCase{100, "P1P8.", 5},
                                           RestCase{32767, "P1...", 2046},
                                           // The accent sign does not change the length.
                                           RestCase{-4, "P8.", -1}, RestCase{-33, "P1", 1}));

}  // namespace
}  // namespace rhythmate
