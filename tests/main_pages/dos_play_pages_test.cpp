#include "main_pages/dos_play_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "core/page_ids.h"
#include "support/session.h"

namespace rhythmate::testing {
namespace {

// n beats of four sixteenths, as typed.
std::string fourBeats(int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += i == 0 ? "4" : " 4";
  return line;
}

class PlayPageSession : public Session {
 public:
  explicit PlayPageSession(std::string_view rhythm, char accent = '\r',
                           AdapterKind kind = AdapterKind::Pages40)
      : Session(kind, kind == AdapterKind::Pages40 ? 'C' : 'H') {
    enter(rhythm, "120", accent);
    runFor(0.1);
    tapExtended(scan::F3);
    tapExtended(scan::F3);
  }
  std::string line(int row) const { return textAt(kDosVideoPage, row, 1, 40); }
};

TEST(DosPage, ShowsOnlyThePromptInTheTopLeftCorner) {
  for (AdapterKind kind : {AdapterKind::Pages40, AdapterKind::Pages80}) {
    Session s(kind, kind == AdapterKind::Pages40 ? 'C' : 'H');
    s.enter("4 4 4 4", "120");
    s.runFor(0.1);
    s.tapExtended(scan::F3);
    const TextAdapter& text = s.pc.text();
    const int columns = text.columns();
    // Row 1 from the very first column of the screen, whatever the layout's offset.
    const std::string row1 = s.rowText(kDosVideoPage, 1);
    EXPECT_EQ(row1, "C:\\>_" + std::string(columns - 5, ' '));
    for (int column = 1; column <= 4; ++column) {
      EXPECT_EQ(text.cell(kDosVideoPage, 1, column).attribute, 0x07) << column;
    }
    EXPECT_EQ(text.cell(kDosVideoPage, 1, 5).attribute, 0x87);  // grey on black, blinking
    for (int row = 2; row <= 25; ++row) {
      EXPECT_EQ(s.rowText(kDosVideoPage, row), std::string(columns, ' ')) << row;
      EXPECT_EQ(text.cell(kDosVideoPage, row, columns).attribute, 0x07) << row;
    }
  }
}

TEST(PlayPage, ListsFourEqualBeatsAtTempo120) {
  PlayPageSession s("4 4 4 4");
  ASSERT_EQ(s.ctx.frame.page.currentPage, kPlayPage);
  EXPECT_EQ(s.pc.text().visiblePage(), kDosVideoPage);
  EXPECT_EQ(s.line(1), "│Nr│BtInt│Beat:MBMST120+│RestRests│N*P1│");
  EXPECT_EQ(s.presetAt(kDosVideoPage, 1, 1), 5);
  EXPECT_EQ(s.presetAt(kDosVideoPage, 1, 40), 5);
  // The 'DOS' page before switched the sound off: every click is the silent one. A beat of
  // four sixteenths rests for a dotted eighth after its click, and has no whole rest.
  const std::string silent = s.ctx.engine.clickText[1];
  ASSERT_LE(silent.size(), 14u);
  const std::string click = silent + std::string(14 - silent.size(), ' ');
  for (int beat = 1; beat <= 4; ++beat) {
    EXPECT_EQ(s.line(beat + 1),
              "│ " + std::to_string(beat) + "│    4│" + click + "│P8.      │  -1│")
        << beat;
  }
  // Accents on: beat 1 in the accent preset, the others plain.
  EXPECT_EQ(s.presetAt(kDosVideoPage, 2, 1), 3);
  EXPECT_EQ(s.presetAt(kDosVideoPage, 2, 40), 3);
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(s.presetAt(kDosVideoPage, row, 20), 1) << row;
  EXPECT_EQ(s.line(6), std::string(40, ' '));
  // Row 25 is the message line: the page is announced.
  EXPECT_EQ(s.line(25), "               Play page                ");
}

TEST(PlayPage, ShowsTheSoundingClicksAndTheRestsOfLongBeats) {
  Session s;
  s.enter("4 -2 40", "90");
  s.runFor(0.1);
  s.tapExtended(scan::F3);
  // The Play page lists the clicks as they would sound: sound on again, while the 'DOS' page
  // is current.
  s.ctx.engine.soundOn = true;
  s.tapExtended(scan::F3);
  const std::string plain = s.ctx.engine.clickText[2];
  const std::string accented = s.ctx.engine.clickText[3];
  auto field = [](const std::string& text, std::size_t width) {
    return text.substr(0, width) + std::string(width - std::min(width, text.size()), ' ');
  };
  EXPECT_EQ(s.textAt(3, 1, 1, 40), "│Nr│BtInt│Beat:MBMST 90+│RestRests│N*P1│");
  EXPECT_EQ(s.textAt(3, 2, 1, 40), "│ 1│    4│" + field(accented, 14) + "│P8.      │  -1│");
  // A negative interval is listed as its length, in the accent preset.
  EXPECT_EQ(s.textAt(3, 3, 1, 40), "│ 2│    2│" + field(accented, 14) + "│P16      │  -1│");
  EXPECT_EQ(s.presetAt(3, 3, 5), 3);
  // 40 sixteenths: a click, two whole rests and a dotted quarter; one "P1" more to queue.
  EXPECT_EQ(s.textAt(3, 4, 1, 40), "│ 3│   40│" + field(plain, 14) + "│P1P4..   │   1│");
  EXPECT_EQ(s.presetAt(3, 4, 5), 1);
}

TEST(PlayPage, WithoutAccentsEveryRowIsPlain) {
  PlayPageSession s("-4 4 -4 4", 'N');
  for (int row = 2; row <= 5; ++row) EXPECT_EQ(s.presetAt(kDosVideoPage, row, 2), 1) << row;
}

struct LongBarCase {
  int beats;
  bool announced;
};

class PlayPageLongBar : public ::testing::TestWithParam<LongBarCase> {};

TEST_P(PlayPageLongBar, FillsTheRowsAndKeepsRow25ForTheTableWhenFull) {
  const LongBarCase& c = GetParam();
  PlayPageSession s(fourBeats(c.beats));
  ASSERT_EQ(s.ctx.rhythm.beatCount, c.beats);
  const int listed = std::min(c.beats, 24);
  for (int beat = 1; beat <= listed; ++beat) {
    std::string number = beat < 10 ? " " + std::to_string(beat) : std::to_string(beat);
    EXPECT_EQ(s.line(beat + 1).substr(0, 16), "│" + number + "│    4│") << beat;
  }
  if (c.announced) {
    EXPECT_EQ(s.line(25), "               Play page                ");
    EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 10");
  } else {
    // The announcement was skipped once, and the next page is announced again.
    EXPECT_EQ(s.line(25).substr(0, 16), "│24│    4│");
    EXPECT_NE(s.ctx.frame.message.shownKey, "StandardPage 10");
    EXPECT_TRUE(s.ctx.frame.page.showPageName);
    s.runFor(10);
    EXPECT_EQ(s.line(25).substr(0, 16), "│24│    4│");
    s.tapExtended(scan::F1);
    EXPECT_EQ(s.ctx.frame.message.shownKey, "StandardPage 1");
  }
}

INSTANTIATE_TEST_SUITE_P(Beats, PlayPageLongBar,
                         ::testing::Values(LongBarCase{23, true}, LongBarCase{24, false},
                                           LongBarCase{30, false}));

TEST(PlayPage, IsCentredOnTheEightyColumnScreen) {
  PlayPageSession s("4 4 4 4", '\r', AdapterKind::Pages80);
  EXPECT_EQ(s.line(1), "│Nr│BtInt│Beat:MBMST120+│RestRests│N*P1│");
  EXPECT_EQ(s.rowText(kDosVideoPage, 1).substr(0, 20), std::string(20, ' '));
}

TEST(PlayPage, F3FromThePlayPageGoesBackToTheDosPage) {
  PlayPageSession s("4 4 4 4");
  s.tapExtended(scan::F3);
  EXPECT_EQ(s.ctx.frame.page.currentPage, -3);
  EXPECT_EQ(s.rowText(kDosVideoPage, 1).substr(0, 5), "C:\\>_");
  EXPECT_EQ(s.rowText(kDosVideoPage, 2), std::string(40, ' '));
}

}  // namespace
}  // namespace rhythmate::testing
