// The Main page: its fixed text with the version and date, the run-state panel, the time
// signature and the first statistics fields, checked cell by cell where a shift of one
// column or a wrong colour would show.
#include "main_pages/main_page.h"
#include "core/presets.h"

#include <gtest/gtest.h>

#include <string>

#include "core/frame_state.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/time_signature.h"
#include "platform/key_characters.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// Rows of the Main page that carry no live field, as the user reads them.
constexpr const char* kFixedRows[] = {
    nullptr,
    nullptr,
    nullptr,
    "══PAGES═════════════════════════════════",
    R"(F1: Help  F8: Blink page  \ with CGA    )",
    "F2: moving Rhythm page    ─ compatible  ",
    "F3: 'DOS' page, sound off / screen only;",
    R"(F4: Info page on author   \ with CGA and)",
    "F9: Metronome pages       / 40x25 screen",
    "F10:this Main page (from any other page)",
    "═══TOGGLES══╦═STATUS═╦═════ACTIONS══════",
};

void expectMainPageText(const Session& s) {
  // Row 1: the title with the version in columns 28 to 31; column 1 is the indicator's.
  EXPECT_EQ(s.textAt(0, 1, 2, 39),
            "     ═─ RHYTHMATE version " + std::string(kVersionText) + " ─═      ");
  EXPECT_EQ(s.textAt(0, 1, 28, 4), kVersionText);
  // Row 2: the release date from column 27.
  EXPECT_EQ(s.textAt(0, 2, 26, 10), " " + std::string(kReleaseDate) + " ");
  for (int row = 3; row <= 10; ++row) EXPECT_EQ(s.textAt(0, row, 1, 40), kFixedRows[row]) << row;
  EXPECT_EQ(s.textAt(0, 14, 1, 12), "+|-: stat's─");
  EXPECT_EQ(s.textAt(0, 14, 22, 19), "╬════STATISTICS════");
  EXPECT_EQ(s.textAt(0, 18, 1, 22), "<|>:de/incr.╫Constant╫");
  EXPECT_EQ(s.textAt(0, 21, 1, 12), "KEYPAD:TEMPO");
  EXPECT_EQ(s.textAt(0, 24, 1, 22), " /2│ -10│/1½║PENDULUM║");
  for (int row = 11; row <= 24; ++row) {
    EXPECT_EQ(s.textAt(0, row, 22, 1), row == 14                ? "╬"
                                       : row == 18 || row == 21 ? "╫"
                                                                : "║")
        << "the status column's right bar on row " << row;
  }
}

TEST(MainPage, DrawnAfterTheRhythmEntry) {
  Session s;
  s.enter("-4 4 6", "90");
  s.runFor(0.05);
  expectMainPageText(s);

  // The short run-state panel: the name centred over the status column, no hint lines.
  EXPECT_EQ(s.textAt(0, 11, 1, 22), "SPACE: start╫─Pause  ║");
  EXPECT_EQ(s.textAt(0, 12, 1, 22), "      rhythm║        ║");
  EXPECT_EQ(s.presetAt(0, 11, 14), kNormal);
  EXPECT_EQ(s.presetAt(0, 11, 15), kAlert);
  EXPECT_EQ(s.presetAt(0, 11, 19), kAlert);
  EXPECT_EQ(s.presetAt(0, 11, 20), kNormal);
  EXPECT_EQ(s.presetAt(0, 12, 14), kLabel);
  EXPECT_EQ(s.presetAt(0, 12, 21), kLabel);
  // The sound switch.
  EXPECT_EQ(s.textAt(0, 13, 13, 6), "╫───On");
  EXPECT_EQ(s.presetAt(0, 13, 16), kNormal);
  EXPECT_EQ(s.presetAt(0, 13, 17), kHighlight);
  // A bar of uneven beats counted in sixteenths, and the beats of the bar.
  EXPECT_EQ(s.textAt(0, 15, 23, 18), "TimeSign: 14/16   ");
  EXPECT_EQ(s.textAt(0, 16, 23, 18), "Beats   :        3");
  // The clock lines come on the first pass; the stopped indicator in the corner.
  EXPECT_EQ(s.textAt(0, 23, 23, 18), "Time    : 12:00:00");
  EXPECT_EQ(s.textAt(0, 24, 23, 18), "Date    : 23/12-26");
  EXPECT_EQ(s.presetAt(0, 24, 23), kLabel);
  EXPECT_EQ(s.presetAt(0, 24, 33), kLabel);
  EXPECT_NE(std::string("≡=-").find(s.textAt(0, 1, 1, 1)), std::string::npos);
}

TEST(MainPage, LeavesTheCursorHomeAndPresetOne) {
  Session s;
  s.enter("4 4 4 4");
  applyPreset(s.ctx, kContrast);
  drawMainPage(s.ctx);
  EXPECT_EQ(s.pc.text().cursorRow(), 1);
  EXPECT_EQ(s.pc.text().cursorColumn(), 1 + s.ctx.frame.columnOffset);
  EXPECT_EQ(s.pc.text().foreground(), s.ctx.frame.presets[kNormal].foreground);
  EXPECT_EQ(s.pc.text().background(), s.ctx.frame.presets[kNormal].background);
  EXPECT_EQ(s.ctx.frame.page.activePage, 0);
}

// A new rhythm paints the page afresh: nothing of the run before survives, and the time of
// day is back on the next pass even within the same second.
TEST(MainPage, ANewRhythmRepaintsThePage) {
  Session s;
  s.enter("4 4 4 4");
  s.runFor(0.1);
  s.tap(' ', 0);
  s.runFor(4.5);
  ASSERT_EQ(s.textAt(0, 19, 23, 9), "-Actual :");
  s.enter("6 6", "100");
  s.runFor(0.01);
  expectMainPageText(s);
  EXPECT_EQ(s.textAt(0, 11, 14, 8), "─Pause  ");
  EXPECT_EQ(s.textAt(0, 15, 23, 18), "TimeSign: 6/8     ");
  EXPECT_EQ(s.textAt(0, 16, 23, 18), "Beats   :        2");
  EXPECT_EQ(s.textAt(0, 19, 23, 18), std::string(18, ' '));
  EXPECT_EQ(s.textAt(0, 23, 23, 10), "Time    : ");
}

// On an 80-column screen the 40-column page is centred: columns 21 to 60.
class CentredMainPage : public ::testing::TestWithParam<AdapterKind> {};

TEST_P(CentredMainPage, OccupiesColumns21To60) {
  Session s(GetParam());
  s.enter("4 4 4 4");
  s.runFor(0.05);
  ASSERT_EQ(s.ctx.frame.columnOffset, 20);
  const std::string margin(20, ' ');
  EXPECT_EQ(s.rowText(0, 3), margin + kFixedRows[3] + margin);
  EXPECT_EQ(s.rowText(0, 10), margin + kFixedRows[10] + margin);
  expectMainPageText(s);
  EXPECT_EQ(s.textAt(0, 11, 13, 10), "╫─Pause  ║");
  EXPECT_EQ(s.presetAt(0, 11, 15), kAlert);
  EXPECT_EQ(s.textAt(0, 15, 23, 18), "TimeSign: 4/4     ");
  EXPECT_EQ(s.textAt(0, 24, 23, 18), "Date    : 23/12-26");
}

INSTANTIATE_TEST_SUITE_P(Adapters, CentredMainPage,
                         ::testing::Values(AdapterKind::Pages80, AdapterKind::Single));

struct PanelCase {
  RunState state;
  const char* name;  // row 11, columns 14 to 21
  int nameFrom;      // first column of the name
  int nameTo;        // last column of the name
  int nameStyle;
  const char* caption;
  int captionStyle;
  const char* hint1;
  const char* hint2;
  int hintStyle;
};

class StatePanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(StatePanel, HintsNameAndCaptionInTheirStyles) {
  const PanelCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4");
  // The longest name first, so that what it leaves behind would show.
  s.ctx.engine.runState = RunState::Finish;
  drawStatePanel(s.ctx);
  printAt(s.ctx, 11, 21, "X");
  s.ctx.engine.runState = c.state;
  s.ctx.engine.panelRedrawDue = true;
  applyPreset(s.ctx, kContrast);
  drawStatePanel(s.ctx);

  EXPECT_FALSE(s.ctx.engine.panelRedrawDue);
  EXPECT_EQ(s.textAt(0, 11, 1, 12), c.hint1);
  EXPECT_EQ(s.textAt(0, 12, 1, 12), c.hint2);
  for (int row : {11, 12}) {
    EXPECT_EQ(s.presetAt(0, row, 1), c.hintStyle);
    EXPECT_EQ(s.presetAt(0, row, 12), c.hintStyle);
    EXPECT_EQ(s.textAt(0, row, 13, 1), row == 11 ? "╫" : "║") << "left bar kept";
  }
  EXPECT_EQ(s.textAt(0, 11, 14, 8), std::string(c.name) + "X") << "column 21 is not the panel's";
  EXPECT_EQ(s.presetAt(0, 11, 14), c.nameFrom == 14 ? c.nameStyle : kNormal);
  EXPECT_EQ(s.presetAt(0, 11, c.nameFrom - 1), kNormal);
  EXPECT_EQ(s.presetAt(0, 11, c.nameFrom), c.nameStyle);
  EXPECT_EQ(s.presetAt(0, 11, c.nameTo), c.nameStyle);
  if (c.nameTo < 20) {
    EXPECT_EQ(s.presetAt(0, 11, c.nameTo + 1), kNormal);
  }
  EXPECT_EQ(s.textAt(0, 12, 14, 8), c.caption);
  EXPECT_EQ(s.presetAt(0, 12, 14), c.captionStyle);
  EXPECT_EQ(s.presetAt(0, 12, 21), c.captionStyle);
  EXPECT_EQ(s.textAt(0, 12, 22, 1), "║");
  EXPECT_EQ(s.pc.text().foreground(), s.ctx.frame.presets[kNormal].foreground);
}

INSTANTIATE_TEST_SUITE_P(
    States, StatePanel,
    ::testing::Values(PanelCase{RunState::Pause, "─Pause ", 15, 19, kAlert, "        ", kLabel,
                                "SPACE: reset", "     & start", kInverse},
                      PanelCase{RunState::Run, "──Run  ", 16, 18, kHighlight, "        ", kLabel,
                                "SPACE: pause", " └─2x: reset", kNormal},
                      PanelCase{RunState::Finish, "─Finish", 15, 20, kInverse, "this bar", kInverse,
                                "SPACE: reset", " └─2x:cancel", kInverse},
                      PanelCase{RunState::Reset, "─Reset ", 15, 19, kContrast, "next bar",
                                kContrast, "SPACE:cancel", " immediately", kContrast},
                      PanelCase{RunState::Cancel, "─Cancel", 15, 20, kAlert, "        ", kLabel,
                                "SPACE: reset", "     & start", kInverse}),
    [](const auto& info) { return "State" + std::to_string(info.param.state); });

TEST(StatePanel, LineTwoAloneRedrawsOnlyTheCaption) {
  Session s;
  s.enter("4 4 4 4");
  s.ctx.engine.runStateTable[RunState::Pause].caption = "PlayTrap";
  printAt(s.ctx, 11, 14, "XXXXXXX");
  drawStateLine2(s.ctx);
  EXPECT_EQ(s.textAt(0, 11, 14, 7), "XXXXXXX");
  EXPECT_EQ(s.textAt(0, 12, 1, 22), "      rhythm║PlayTrap║");
  EXPECT_EQ(s.presetAt(0, 12, 14), kLabel);
  EXPECT_EQ(s.presetAt(0, 12, 21), kLabel);
  EXPECT_EQ(s.pc.text().foreground(), s.ctx.frame.presets[kNormal].foreground);
}

TEST(StatePanel, FollowsTheRunInASession) {
  Session s;
  s.enter("4 4 4 4");
  s.tap(' ');
  EXPECT_EQ(s.textAt(0, 11, 1, 22), "SPACE: pause╫──Run   ║");
  EXPECT_EQ(s.presetAt(0, 11, 16), kHighlight);
  s.tap(kEscape);
  s.tap(kCtrlP);
  EXPECT_EQ(s.textAt(0, 12, 1, 22), " └─2x: reset║PlayTrap║");
  s.tap(' ');
  EXPECT_EQ(s.textAt(0, 11, 1, 22), "SPACE: reset╫─Finish ║");
  EXPECT_EQ(s.textAt(0, 12, 14, 8), "this bar");
  EXPECT_EQ(s.presetAt(0, 12, 14), kInverse);
}

struct SignatureCase {
  float sixteenths;
  int unit;
  int videoPage;  // 0 Main page (cursor at column 33), 2 Rhythm page (cursor at column 21)
  const char* shown;
  int firstColumn;
};

class TimeSignature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(TimeSignature, NumeratorOverDenominatorFromTheCursor) {
  const SignatureCase& c = GetParam();
  Session s;
  s.enter("4 4 4 4");
  s.ctx.rhythm.barLength = c.sixteenths;
  s.ctx.rhythm.signatureUnit = c.unit;
  s.ctx.frame.page.activePage = c.videoPage;
  selectPage(s.ctx);
  printAt(s.ctx, 15, 11, "..............................");
  at(s.ctx, 15, c.videoPage == 0 ? 33 : 21);
  showTimeSignature(s.ctx);
  const int row = s.pc.text().cursorRow();
  const int column = s.pc.text().cursorColumn();
  returnToMainPage(s.ctx);

  const int length = static_cast<int>(std::string(c.shown).size());
  EXPECT_EQ(s.textAt(c.videoPage, 15, c.firstColumn, length), c.shown);
  EXPECT_EQ(s.textAt(c.videoPage, 15, c.firstColumn - 1, 1), ".") << "starts one column late";
  if (c.firstColumn + length <= 40) {
    EXPECT_EQ(s.textAt(c.videoPage, 15, c.firstColumn + length, 1), ".");
  }
  EXPECT_EQ(row, 16) << "the line is ended";
  EXPECT_EQ(column, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, TimeSignature,
    ::testing::Values(SignatureCase{16, 4, 0, "4/4", 33}, SignatureCase{6, 2, 0, "3/8", 33},
                      SignatureCase{7, 1, 0, "7/16", 33}, SignatureCase{60, 4, 0, "15/4", 33},
                      SignatureCase{7, 1, 2, "7/16", 21},
                      // Six digits start a column further left on the Main page only.
                      SignatureCase{123456 * 4, 4, 0, "123456/4", 32},
                      SignatureCase{123456 * 4, 4, 2, "123456/4", 21},
                      // Seven: two columns on the Main page, one on the Rhythm page.
                      SignatureCase{1234567, 1, 0, "1234567/16", 31},
                      SignatureCase{1234567, 1, 2, "1234567/16", 20}),
    [](const auto& info) {
      return std::to_string(static_cast<long>(info.param.sixteenths)) + "Over" +
             std::to_string(info.param.unit) + "OnPage" + std::to_string(info.param.videoPage);
    });

}  // namespace
}  // namespace rhythmate::testing
