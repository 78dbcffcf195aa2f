/*
 * Runs the program's start-up on a simulated host for three kinds of display and four video types,
 * then reads back the screen, the colour presets and the standard texts. A fixture built without a
 * video key leaves startUp to the test, which must script the answer beforehand because the call
 * returns only once the question is answered. A fixture built with a key is examined as it comes,
 * already started. textAt takes columns of the 40-column page whatever the display, while rowText
 * gives the whole screen row, shift included.
 */
#include <gtest/gtest.h>

#include "core/presets.h"
#include "core/screen.h"
#include "frame/command_keys.h"
#include "frame/startup.h"
#include "platform/scan_codes.h"
#include "support/program_fixture.h"

namespace rhythmate::testing {
namespace {

// columnOffset centres the 40-column page: (80 - 40) / 2 = 20 on the wide screens, 0 on the narrow
// one.
struct DisplayCase {
  AdapterKind kind;
  int columnOffset;
  bool noVideoPages;
  int columns;
  const char* prompt;
  char enterChooses;
};

class StartUpPerDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(StartUpPerDisplay, ProbesTheAdapterAndAsksForTheVideoType) {
  const DisplayCase& c = GetParam();
  ProgramFixture f(c.kind, std::nullopt);
  // The question is read at the moment the video key arrives.
  std::string prompt, legend, startTitle;
  // -1 is no colour, so the checks below fail if the timed reading never happens.
  int promptForeground = -1, promptBackground = -1;
  f.sim.onTime(0.5, [&] {
    prompt = f.textAt(0, 23, 7, 28);
    legend = f.textAt(0, 24, 1, 40);
    startTitle = f.textAt(0, 4, 5, 31);
    promptForeground = f.foregroundAt(0, 23, 7);
    promptBackground = f.backgroundAt(0, 23, 7);
  });
  // Must come after the reading at 0.5, while the question is still open.
  f.sim.scriptKey(1.0, host::SimulatedHost::keyFor('\r'));
  startUp(f.ctx);

  EXPECT_EQ(f.ctx.frame.columnOffset, c.columnOffset);
  EXPECT_EQ(f.ctx.frame.noVideoPages, c.noVideoPages);
  EXPECT_EQ(f.pc.text().columns(), c.columns);
  EXPECT_EQ(prompt, std::string("Select video type: ") + c.prompt);
  EXPECT_EQ(legend, "C=Color B=B&W M=Mono&gray H=Hercules&MDA");
  EXPECT_EQ(startTitle, "Real-Time Multi-Media Metronome");
  EXPECT_EQ(promptForeground, 0);
  EXPECT_EQ(promptBackground, 7);
  // Enter takes the bracketed default.
  VideoType expected = c.enterChooses == 'C' ? VideoType::Color : VideoType::Hercules;
  EXPECT_EQ(f.ctx.frame.videoType, expected);
}

// The bracketed default goes with the width: C at 40 columns, H at 80. Single differs from Pages80
// only in having no video pages.
INSTANTIATE_TEST_SUITE_P(
    Displays, StartUpPerDisplay,
    ::testing::Values(DisplayCase{AdapterKind::Pages40, 0, false, 40, "[C]/B/M/H", 'C'},
                      DisplayCase{AdapterKind::Pages80, 20, false, 80, "C/B/M/[H]", 'H'},
                      DisplayCase{AdapterKind::Single, 20, true, 80, "C/B/M/[H]", 'H'}));

TEST(StartUp, StartPageIsShiftedOnAnEightyColumnScreen) {
  ProgramFixture f(AdapterKind::Single, std::nullopt);
  std::string row4, licence;
  int licenceBackground = -1;
  f.sim.onTime(0.5, [&] {
    row4 = f.rowText(0, 4);
    licence = f.rowText(0, 25);
    // The high four bits of the attribute hold the background, so 7 also means that the blink bit
    // above it is clear. Column 21 is the first of the shifted page.
    licenceBackground = f.pc.text().cell(0, 25, 21).attribute >> 4;
  });
  f.sim.scriptKey(1.0, host::SimulatedHost::keyFor('h'));
  startUp(f.ctx);
  EXPECT_EQ(row4.substr(24, 31), "Real-Time Multi-Media Metronome");  // column 25 = 5 + 20
  EXPECT_EQ(licence.substr(20, 40), "              License page              ");
  EXPECT_EQ(licenceBackground, 7);
  EXPECT_EQ(f.ctx.frame.videoType, VideoType::Hercules);
}

// Two bells prove that both wrong keys were refused. Had the scan code of Up been taken for a
// letter, the answer would be Hercules after a single bell.
TEST(StartUp, OtherKeysBeepAndTheQuestionStaysOpen) {
  ProgramFixture f(AdapterKind::Pages40, std::nullopt);
  f.sim.scriptKey(0.1, host::SimulatedHost::keyFor('x'));
  f.sim.scriptKey(0.2, {0, scan::Up});  // an extended key: its scan code 72 reads as "H"
  f.sim.scriptKey(0.3, host::SimulatedHost::keyFor('m'));
  startUp(f.ctx);
  EXPECT_EQ(f.sim.bells(), 2);
  EXPECT_EQ(f.ctx.frame.videoType, VideoType::MonoGray);
  // Start-up did not return before the third key arrived.
  EXPECT_GE(f.sim.now(), 0.3);
}

struct PresetCase {
  char key;
  // Counted from 0 while the program's presets count from 1, hence expected[n - 1] in the test.
  ColourPreset expected[6];
};

class PresetsPerVideoType : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetsPerVideoType, FillTheSixPresets) {
  ProgramFixture f(AdapterKind::Pages40, GetParam().key);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(f.ctx.frame.presets[n].foreground, GetParam().expected[n - 1].foreground) << n;
    EXPECT_EQ(f.ctx.frame.presets[n].background, GetParam().expected[n - 1].background) << n;
  }
}

// Upper and lower case are mixed on purpose: the answer is taken in either.
INSTANTIATE_TEST_SUITE_P(
    VideoTypes, PresetsPerVideoType,
    ::testing::Values(PresetCase{'C', {{7, 1}, {14, 4}, {1, 7}, {15, 2}, {1, 3}, {3, 1}}},
                      PresetCase{'b', {{7, 0}, {15, 0}, {0, 7}, {15, 7}, {0, 7}, {8, 0}}},
                      PresetCase{'M', {{7, 1}, {15, 1}, {1, 7}, {15, 7}, {0, 7}, {7, 1}}},
                      PresetCase{'h', {{7, 0}, {15, 0}, {0, 7}, {1, 6}, {9, 0}, {8, 0}}}));

// On a colour display blinking adds 16 to the foreground: the alert colours 14 on 4 become 30 on
// 4.
TEST(StartUp, BlinkingPresetOnAColourDisplay) {
  ProgramFixture f(AdapterKind::Pages40, 'C');
  applyPreset(f.ctx, blinking(kAlert));
  EXPECT_EQ(f.pc.text().foreground(), 30);
  EXPECT_EQ(f.pc.text().background(), 4);
}

TEST(StartUp, PaintsHelpPageWithVersionAndDate) {
  ProgramFixture f(AdapterKind::Pages40, 'C');
  EXPECT_EQ(f.rowText(1, 1),
            std::string("HELP  ═─ RHYTHMATE version ") + kVersionText + " ─═  HELP");
  EXPECT_EQ(f.textAt(1, 2, 27, 14), std::string(kReleaseDate) + "  PAGE");
  // Lengths are screen cells, not bytes: this row is 40 cells wide though its bars and the ½ take
  // several bytes each.
  EXPECT_EQ(f.textAt(1, 22, 1, 40), "Home│ Up │PgUp: x2│ +10│x1½  ) crotchets");
  EXPECT_EQ(f.textAt(1, 16, 1, 40), std::string(40, ' '));
  EXPECT_EQ(f.presetAt(1, 10, 1), 1);
  EXPECT_EQ(f.textAt(4, 2, 20, 1), "┬");
  EXPECT_EQ(f.textAt(4, 20, 20, 1), "│");
}

TEST(StartUp, PaintsThePendulumPages) {
  ProgramFixture f(AdapterKind::Pages40, 'C');
  // Left page: rod row 1 at (5, 4), weight for tempo 120 (row 8) at (12, 12) and (13, 12).
  EXPECT_EQ(f.textAt(5, 5, 4, 4), R"( \\ )");
  // Raw strings keep each backslash as one drawn cell, so this is the four cells from column 15.
  EXPECT_EQ(f.textAt(5, 16, 15, 4), R"(_\\5)");
  EXPECT_EQ(f.textAt(5, 12, 12, 3), "███");
  EXPECT_EQ(f.textAt(5, 13, 12, 3), "███");
  // Right page: rod row 6 at (10, 29), weight at (12, 27).
  EXPECT_EQ(f.textAt(7, 10, 29, 4), R"(\//│)");
  EXPECT_EQ(f.textAt(7, 12, 27, 3), "███");
  // Middle page: upright rod over the scale, weight at rows 11 and 12.
  EXPECT_EQ(f.textAt(6, 4, 19, 4), "-││-");
  EXPECT_EQ(f.textAt(6, 16, 19, 4), "-││-");
  EXPECT_EQ(f.textAt(6, 11, 19, 4), "▐██▌");
  EXPECT_EQ(f.textAt(6, 12, 19, 4), "▐██▌");
  // What the three pages share stands at the same place on each, whichever way the rod leans.
  for (int page : {5, 6, 7}) {
    EXPECT_EQ(f.textAt(page, 19, 28, 4), kVersionText) << page;
    EXPECT_EQ(f.textAt(page, 20, 27, 8), kReleaseDate) << page;
    EXPECT_EQ(f.textAt(page, 1, 1, 10), "F1 : Help│") << page;
    EXPECT_EQ(f.textAt(page, 24, 1, 15), "    Tempo: 120 ") << page;
  }
}

// Video pages alone are not enough for the pendulum: it needs the 40-column display, so pages 4
// and 5 stay blank here.
TEST(StartUp, EightyColumnsWithPagesPaintsHelpButNoPendulum) {
  ProgramFixture f(AdapterKind::Pages80, 'H');
  EXPECT_EQ(f.textAt(1, 1, 1, 6), "HELP  ");
  EXPECT_EQ(f.textAt(5, 1, 1, 10), std::string(10, ' '));
  EXPECT_EQ(f.textAt(4, 1, 1, 10), std::string(10, ' '));
}

TEST(StartUp, FillsTheStandardLinesAndTheTitle) {
  ProgramFixture f(AdapterKind::Pages40, 'C');
  const auto& lines = f.ctx.frame.standardLines;
  for (int i : {2, 3, 6, 7}) EXPECT_EQ(lines[i].size(), 40u) << i;
  EXPECT_EQ(lines[7], "           Press F1 for Help            ");
  EXPECT_EQ(lines[6].substr(15, 9), "Main page");
  EXPECT_EQ(f.ctx.engine.clickText[3], "O1C64C64C64C64");
  EXPECT_EQ(f.ctx.tempo.tempoNames[16], "Prestissimo");
  EXPECT_EQ(f.ctx.engine.runStateTable[4].caption, "next bar");
  // With an empty keyboard buffer keyIn has to come back with false instead of waiting for a key.
  EXPECT_FALSE(keyIn(f.ctx, "Rr"));  // nothing pending
}

}  // namespace
}  // namespace rhythmate::testing
