// The duration formatter: nine characters, a template chosen by magnitude so that a value
// about to round up already moves to the next template.
#include <gtest/gtest.h>

#include "core/presets.h"
#include "core/screen.h"
#include "main_pages/main_page_fields.h"
#include "supervision/bar_statistics.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

struct DurationCase {
  float seconds;
  bool fineUnits;
  const char* shown;
};

class FormatDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(FormatDurationTest, PrintsNineCharactersInTheTemplateOfItsMagnitude) {
  const DurationCase& c = GetParam();
  ProgramFixture f;
  f.ctx.stats.fineTimeUnits = c.fineUnits;
  applyPreset(f.ctx, kInverse);
  at(f.ctx, 5, 2);
  formatDuration(f.ctx, c.seconds);

  EXPECT_EQ(f.textAt(0, 5, 2, 9), c.shown) << "t = " << c.seconds;
  EXPECT_EQ(f.textAt(0, 5, 11, 1), " ") << "wrote beyond its nine characters";
  EXPECT_EQ(f.presetAt(0, 5, 2), 3) << "printed in the preset in effect";
  EXPECT_EQ(f.pc.text().cursorColumn(), 11 + f.ctx.frame.columnOffset);
  // Preset 1 is in force afterwards.
  EXPECT_EQ(f.pc.text().foreground(), f.ctx.frame.presets[1].foreground);
  EXPECT_EQ(f.pc.text().background(), f.ctx.frame.presets[1].background);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, FormatDurationTest,
    ::testing::Values(
        // Seconds, to 1/10000 s.
        DurationCase{2.0f, false, "  2.0000s"}, DurationCase{0.12345f, false, "  0.1235s"},
        DurationCase{0.0f, false, "  0.0000s"}, DurationCase{59.9999f, false, " 59.9999s"},
        // About to round up to 60 s: already minutes, and the seconds carry.
        DurationCase{59.99996f, false, " 1m 0.00s"},
        // Minutes and seconds to 1/100 s.
        DurationCase{3599.4f, false, "59m59.40s"}, DurationCase{61.25f, false, " 1m 1.25s"},
        DurationCase{3599.994f, false, "59m59.99s"},
        // About to round up to an hour: hours, minutes and whole seconds.
        DurationCase{3599.997f, false, " 1h 0m 0s"}, DurationCase{3723.4f, false, " 1h 2m 3s"},
        DurationCase{86399.4f, false, "23h59m59s"},
        // About to round up to a day: days, hours and minutes.
        DurationCase{86400.0f - 0.4f, false, " 1d 0h 0m"},
        DurationCase{25.0f * 3600.0f, false, " 1d 1h 0m"},
        DurationCase{2 * 86400.0f + 3 * 3600.0f + 4 * 60.0f, false, " 2d 3h 4m"},
        // Half a minute short of the next hour or day: the minutes carry, never 60.
        DurationCase{86400.0f + 3569.0f, false, " 1d 0h59m"},
        DurationCase{86400.0f + 3570.0f, false, " 1d 1h 0m"},
        DurationCase{2 * 86400.0f - 20.0f, false, " 2d 0h 0m"},
        // Fine units: 1/256 s below an hour.
        DurationCase{2.0f, true, "   512.0u"}, DurationCase{3599.9f, true, "921574.4u"},
        DurationCase{3600.0f, true, " 1h 0m 0s"}, DurationCase{0.5f, true, "   128.0u"}));

}  // namespace
}  // namespace rhythmate
