#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/cp437.h"
#include "platform/program_error.h"

namespace rhythmate {
namespace {

struct PlainCase {
  float value;
  const char* text;
};

class PlainNumberTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainNumberTest, ShortestSinglePrecisionForm) {
  EXPECT_EQ(plainNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainNumberTest,
    testing::Values(PlainCase{128, " 128 "}, PlainCase{-4, "-4 "}, PlainCase{0, " 0 "},
                    PlainCase{-0.0f, " 0 "}, PlainCase{0.5f, " 0.5 "}, PlainCase{-0.25f, "-0.25 "},
                    PlainCase{0.1f, " 0.1 "},            // shortest form, not 0.100000001
                    PlainCase{1.0f / 3, " 0.3333333 "},  // cut to 7 significant digits
                    PlainCase{2.0f / 3, " 0.6666667 "},  // ... rounded
                    PlainCase{1234567, " 1234567 "}, PlainCase{9999999, " 9999999 "},
                    PlainCase{12345678, " 1.234568E+07 "}, PlainCase{15000000, " 1.5E+07 "},
                    PlainCase{-15000000, "-1.5E+07 "}, PlainCase{0.0001f, " 0.0001 "},
                    PlainCase{0.00001f, " 1E-05 "}, PlainCase{0.000123f, " 0.000123 "},
                    PlainCase{999999.96875f, " 1000000 "},  // rounding carries a digit
                    PlainCase{4194304.5f, " 4194305 "},     // halves away from zero
                    PlainCase{FLT_MAX, " 3.402823E+38 "},
                    PlainCase{std::numeric_limits<float>::denorm_min(), " 1E-45 "},
                    PlainCase{32767, " 32767 "}, PlainCase{-32768, "-32768 "},
                    PlainCase{120.5f, " 120.5 "}));

TEST(PlainNumber, NonFiniteIsAnOverflow) {
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    try {
      plainNumber(v);
      ADD_FAILURE() << "no error for " << v;
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::Overflow));
    }
  }
}

struct PictureCase {
  const char* picture;  // UTF-8, turned into CP437 as the program does
  std::vector<PictureItem> items;
  const char* expected;  // UTF-8
};

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, FormatsAsShown) {
  const PictureCase& c = GetParam();
  const std::string out = formatPicture(cp437(c.picture), c.items);
  EXPECT_EQ(utf8OfCp437(out), c.expected) << "picture \"" << c.picture << "\"";
}

// Digit positions, right alignment, the program's own pictures.
INSTANTIATE_TEST_SUITE_P(
    Fields, PictureTest,
    testing::Values(PictureCase{"###", {120}, "120"}, PictureCase{"###", {5}, "  5"},
                    PictureCase{"###", {0}, "  0"},
                    PictureCase{"Interval ### has illegal size,respecify_!",
                                {3},
                                "Interval   3 has illegal size,respecify!"},
                    PictureCase{"at tempo from ###_.", {120}, "at tempo from 120."},
                    PictureCase{"at tempo from ###_.", {32}, "at tempo from  32."},
                    PictureCase{"│Bts:#####│", {12}, "│Bts:   12│"},
                    PictureCase{":#########│", {123456789}, ":123456789│"},
                    PictureCase{"Beats   :      ###", {4}, "Beats   :        4"},
                    PictureCase{"Free Mem: ###### b", {65535}, "Free Mem:  65535 b"},
                    PictureCase{"buggy PLAY(0): ###", {-1}, "buggy PLAY(0):  -1"},
                    PictureCase{"#####│###", {1, 2}, "    1│  2"},
                    PictureCase{"Bar: #####", {7}, "Bar:     7"},
                    PictureCase{"│Nr│BtInt│Beat:MBMST###+│RestRests│N*P1│",
                                {120},
                                "│Nr│BtInt│Beat:MBMST120+│RestRests│N*P1│"},
                    PictureCase{" ##.####s", {2.0f}, "  2.0000s"},
                    PictureCase{"######.#u", {512.0f}, "   512.0u"},
                    PictureCase{"##m##.##s", {59, 3599.4f - 60 * 59}, "59m59.40s"},
                    PictureCase{"##h##m##s", {1, 0, 0}, " 1h 0m 0s"},
                    PictureCase{"##d##h##m", {1, 1, 0}, " 1d 1h 0m"},
                    PictureCase{"####.##  ", {119.87654f}, " 119.88  "},
                    PictureCase{"###.", {120}, "120."}));  // a point after "#" belongs to the field

// Rounding at the places shown, halves away from zero on the decimal value.
INSTANTIATE_TEST_SUITE_P(
    Rounding, PictureTest,
    testing::Values(PictureCase{"#", {2.5f}, "3"}, PictureCase{"##", {-2.5f}, "-3"},
                    PictureCase{"#", {1.5}, "2"}, PictureCase{"#", {0.4f}, "0"},
                    PictureCase{"#.##", {0.125f}, "0.13"}, PictureCase{"#.##", {0.125}, "0.13"},
                    PictureCase{"#.##", {2.675f}, "2.68"},  // as the float reads: 2.675
                    PictureCase{"#.##", {0.005f}, "0.01"}, PictureCase{"#.##", {0.004f}, "0.00"},
                    PictureCase{"##.##", {-0.004f}, " 0.00"},  // rounds to zero: no "-"
                    PictureCase{"##.#", {9.96f}, "10.0"},      // carry into the integer part
                    PictureCase{"###.####", {1.0f / 3}, "  0.3333"},
                    PictureCase{"##.##", {0.5f}, " 0.50"}, PictureCase{".##", {0.5f}, ".50"},
                    PictureCase{"#.##", {-0.5f}, "-.50"},  // the "0" gives way to the sign
                    PictureCase{"###.#", {-12.25f}, "-12.3"},
                    PictureCase{"######.#", {1e-30f}, "     0.0"}));

// Signs: "+" first or last; without it "-" takes a digit position.
INSTANTIATE_TEST_SUITE_P(
    Signs, PictureTest,
    testing::Values(PictureCase{"+###", {5}, "  +5"}, PictureCase{"+###", {-5}, "  -5"},
                    PictureCase{"+###", {120}, "+120"}, PictureCase{"###+", {5}, "  5+"},
                    PictureCase{"###+", {-120}, "120-"}, PictureCase{"+#", {0}, "+0"},
                    PictureCase{"+#c/m", {3}, "+3c/m"}, PictureCase{"+##.#", {-1.25f}, " -1.3"},
                    PictureCase{"###", {-12}, "-12"}, PictureCase{"##", {-1}, "-1"},
                    PictureCase{"+##+", {7}, " +7+"},  // a second "+" is copied
                    PictureCase{"a+b", {}, "a+b"}));

// A number too wide for its field: "%" and the number in full.
INSTANTIATE_TEST_SUITE_P(
    Overflow, PictureTest,
    testing::Values(PictureCase{"##", {123}, "%123"}, PictureCase{"###", {-123}, "%-123"},
                    PictureCase{"##", {-10}, "%-10"}, PictureCase{"#.#", {12.34f}, "%12.3"},
                    PictureCase{"+##", {-100}, "%-100"}, PictureCase{"##+", {100}, "%100+"},
                    PictureCase{"#", {9.5f}, "%10"},  // rounding makes it too wide
                    PictureCase{".##", {-0.5f}, "%-0.50"}, PictureCase{".#", {1.0f}, "%1.0"},
                    PictureCase{"Bar:##|", {100000}, "Bar:%100000|"},
                    PictureCase{"#", {1e20}, "%100000000000000000000"}));

// Literals, string fields and reuse of the picture.
INSTANTIATE_TEST_SUITE_P(
    Layout, PictureTest,
    testing::Values(PictureCase{"_#_\\__", {}, "#\\_"}, PictureCase{"x_", {}, "x_"},
                    PictureCase{"\\  \\", {"abcdef"}, "abcd"},  // cut to the field
                    PictureCase{"\\  \\|", {"ab"}, "ab  |"},    // padded with blanks
                    PictureCase{"\\\\", {"xyz"}, "xy"},         // two backslashes: a field of two
                    PictureCase{"a\\b", {}, "a\\b"},            // a lone backslash is copied
                    PictureCase{"│##│#####│\\            \\│\\       \\│####│",
                                {3, 4, "MBMST120L16C", "P16P16P16P16", 0},
                                "│ 3│    4│MBMST120L16C  │P16P16P16│   0│"},
                    PictureCase{"[##]", {1, 2, 3}, "[ 1][ 2][ 3]"},  // reused from its start
                    PictureCase{"##h##m##s", {5}, " 5h"},            // stops at the next field
                    PictureCase{"ab##cd##", {}, "ab"}, PictureCase{"", {}, ""},
                    PictureCase{"#-#", {1, 2, 3}, "1-23-"}));

TEST(Picture, MisuseIsAProgrammingError) {
  const std::vector<std::pair<std::string, std::vector<PictureItem>>> cases = {
      {"\\  \\", {5}},              // number for a string field
      {"###", {"text"}},            // string for a number field
      {"no field", {1}},            // items but nothing to take them
      {std::string(25, '#'), {1}},  // more digits than a field may have
      {"###", {std::nan("")}},      // not a number
      {"###", {std::numeric_limits<float>::infinity()}},
  };
  for (const auto& [picture, items] : cases) {
    EXPECT_THROW(formatPicture(picture, items), ProgramError) << picture;
  }
}

TEST(Picture, TwentyFourDigitsAreAllowed) {
  EXPECT_EQ(formatPicture(std::string(12, '#') + "." + std::string(12, '#'), {1.5}),
            std::string(11, ' ') + "1.500000000000");
}

}  // namespace
}  // namespace rhythmate
