/*
 * Drives the rhythm entry dialog on a simulated machine and checks what it leaves on the screen
 * and in the program's context. Keys are scripted in virtual time before enterRhythm runs, because
 * that call returns only after the rhythm, tempo and accent questions have been answered. Screen
 * contents that later questions replace are copied by callbacks scheduled between the keys; the
 * rest is read after the return. Positions are given as page, row, column and length, with rows
 * and columns counted from 1.
 */
#include "rhythm/rhythm_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_stream.h"
#include "engine/bar_score.h"
#include "engine/tempo_control.h"
#include "platform/cp437.h"
#include "platform/line_input.h"
#include "platform/scan_codes.h"
#include "rhythm/rhythm_graphic.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

constexpr double kKeyGap = 0.01;  // virtual seconds between typed keys

// Keys typed one after another from the time `at` on, so that the keyboard buffer never
// overflows however long the text is.
class Typist {
 public:
  explicit Typist(ProgramFixture& program) : program_(program) {}
  Typist& type(std::string_view text) {
    for (char c : text) {
      // The time moves on before the key is scripted, so the first key comes at 0.11 s, not at 0.1
      // s.
      at_ += kKeyGap;
      program_.sim.scriptText(at_, std::string_view(&c, 1));
    }
    return *this;
  }
  // Arrow and function keys have no character: the code 0 goes with the scan code that tells them
  // apart.
  Typist& extendedKey(int scan) { return key(0, scan); }
  Typist& key(int character, int scan) {
    at_ += kKeyGap;
    program_.sim.scriptKey(
        at_, KeyStroke{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)});
    return *this;
  }
  // Runs the check when everything typed so far has been taken in.
  Typist& then(std::function<void()> check) {
    // Half a second is fifty key gaps. The next key typed comes after the check, so the check sees
    // the dialog waiting: with the last key at 0.13 s it runs at 0.63 s, and typing resumes at
    // 0.64 s.
    at_ += 0.5;
    program_.sim.onTime(at_, std::move(check));
    return *this;
  }

 private:
  // The script is kept by the simulation, so a temporary Typist may be gone before enterRhythm
  // plays its keys.
  ProgramFixture& program_;
  double at_ = 0.1;
};

std::string blanks(int n) {
  return std::string(n, ' ');
}

// Only the TEST_P cases run once per adapter. The plain TESTs of the same name do not derive from
// this class, have no GetParam, and use the fixture's default arguments.
class EntryDialog : public ::testing::TestWithParam<AdapterKind> {};

TEST_P(EntryDialog, EnterAtEveryQuestionGivesTheDefaults) {
  ProgramFixture program(GetParam(), GetParam() == AdapterKind::Single ? 'H' : 'C');
  Context& ctx = program.ctx;
  // Counted before the dialog starts, so that the comparison at the end covers the dialog's own
  // beeps alone.
  int bells = program.sim.bells();
  Typist(program).type("\r\r\r");
  enterRhythm(ctx);
  buildBarScore(ctx);  // as the new-rhythm command does once the entry returns

  EXPECT_EQ(ctx.rhythm.rhythmText, "4 4 4 4");
  EXPECT_TRUE(ctx.rhythm.rhythmAccepted);
  EXPECT_EQ(ctx.rhythm.beatCount, 4);
  // A dotted eighth rest is three sixteenths, one less than the beat's four.
  EXPECT_EQ(ctx.rhythm.beatRestText[1], "P8.");
  EXPECT_TRUE(ctx.rhythm.accentsOn);
  EXPECT_EQ(program.sim.bells(), bells);

  // The length counts screen characters, not bytes. The fixed parts take 21 and 3 of the 28, so
  // the version text has to be four characters long.
  EXPECT_EQ(program.textAt(0, 1, 7, 28),
            "═─ RHYTHMATE version " + std::string(kVersionText) + " ─═");
  EXPECT_EQ(program.textAt(0, 2, 7, 28), makerLine() + kReleaseDate);
  EXPECT_EQ(program.textAt(0, 4, 1, 40), "Enter rhythm,specifying interval lengths");
  EXPECT_EQ(program.textAt(0, 5, 1, 40), "in 16ths between the beats within a bar,");
  EXPECT_EQ(program.textAt(0, 6, 1, 40), "separated by spaces, up to 128 beats;" + blanks(3));
  EXPECT_EQ(program.textAt(0, 7, 1, 40), "(add minus sign for accent, e.g. -4 4 6)");
  EXPECT_EQ(program.textAt(0, 8, 1, 40), "[default quadruple time sign.: 4 4 4 4]" + blanks(1));
  EXPECT_EQ(program.textAt(0, 9, 1, 40), "Enter rhythm:4 4 4 4" + blanks(20));
  // The prompt takes 13 columns, so the seven characters of the default answer stand in columns 14
  // to 20.
  for (int column = 14; column <= 20; ++column) EXPECT_EQ(program.presetAt(0, 9, column), 3);
  EXPECT_EQ(program.textAt(0, 18, 1, 40), "(The next settings may be changed later)");
  EXPECT_EQ(program.textAt(0, 20, 1, 40), "Tempo may be from slow, 32 to fast, 255;");
  EXPECT_EQ(program.textAt(0, 21, 1, 40), "Enter tempo (crotchets/min.) [120]: " + blanks(4));
  EXPECT_EQ(program.textAt(0, 23, 1, 40), "Accent on (first) beat(s)? [Y]/N: YES" + blanks(3));
  // The message line shows the picture of the bar.
  EXPECT_EQ(program.textAt(0, 25, 1, 40), utf8OfCp437(rhythmGraphicOf(ctx.rhythm)));
  // Four equal beats divide the 40 characters into tens, each ending in its gap: columns 10, 20,
  // 30 and 40, with solid blocks between.
  EXPECT_EQ(program.textAt(0, 25, 10, 1), "▌");
  EXPECT_EQ(program.textAt(0, 25, 40, 1), "▌");
  EXPECT_EQ(program.textAt(0, 25, 11, 9), "█████████");
  EXPECT_EQ(ctx.pc.text().activePage(), 0);

  EXPECT_EQ(ctx.tempo.tempo, 0);  // no number: the tempo control makes it 120
  applyTempo(ctx);
  EXPECT_EQ(ctx.tempo.tempo, 120);
}

INSTANTIATE_TEST_SUITE_P(Adapters, EntryDialog,
                         ::testing::Values(AdapterKind::Pages40, AdapterKind::Pages80,
                                           AdapterKind::Single));

TEST(EntryDialog, RejectedLineShowsItsMessageAndAsksAgain) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  int bells = program.sim.bells();
  std::string message, row9;
  std::vector<std::string> answerRows;
  int messagePreset = 0;
  std::string rejected;
  // The 115 valid intervals take 230 characters and put the faulty zero at position 116, the
  // number the message must name.
  for (int i = 0; i < 115; ++i) rejected += "4 ";
  rejected += "0";  // 231 characters: the echo runs on to column 4 of row 15
  Typist(program)
      .type(rejected + "\r")
      .then([&] {
        message = program.textAt(0, 25, 1, 40);
        messagePreset = program.presetAt(0, 25, 1);
        row9 = program.textAt(0, 9, 1, 40);
        for (int row = 10; row <= 16; ++row) answerRows.push_back(program.textAt(0, row, 1, 40));
      })
      .type("-3 4\r\r\r");
  enterRhythm(ctx);

  EXPECT_EQ(message, "Interval 116 has illegal size,respecify!");
  EXPECT_EQ(messagePreset, 2);
  EXPECT_EQ(row9, "Enter rhythm:" + blanks(27));  // the answer rows were blanked
  EXPECT_EQ(answerRows, std::vector<std::string>(7, blanks(40)));
  EXPECT_EQ(program.sim.bells(), bells + 1);
  EXPECT_TRUE(ctx.rhythm.rhythmAccepted);
  // With just two items and a negative first one, the first is a repeat count: -3 4 means 4 4 4.
  // In a longer line such as -4 4 6 the minus sign marks an accent instead.
  EXPECT_EQ(ctx.rhythm.beatCount, 3);
  // The shorthand is echoed expanded over the typed text.
  EXPECT_EQ(program.textAt(0, 9, 1, 40), "Enter rhythm: 4  4  4 " + blanks(18));
}

// A rejected line or shorthand echo that ran below row 15 is blanked as far as it went, so
// that none of it is left beside the tempo and accent answers.
class LongRejectedLine : public ::testing::TestWithParam<AdapterKind> {};

TEST_P(LongRejectedLine, LeavesNothingUnderTheLaterQuestions) {
  // At 40 columns the 480 characters reach column 13 of row 21, the row of the tempo question. The
  // second line is short to type, but its echo is 128 items long.
  for (const std::string& rejected : {std::string(480, 'x'), std::string("-128 0")}) {
    ProgramFixture program(GetParam(), GetParam() == AdapterKind::Single ? 'H' : 'C');
    Typist(program).type(rejected + "\r4 4\r\rn");
    enterRhythm(program.ctx);
    ASSERT_TRUE(program.ctx.rhythm.rhythmAccepted);
    const int width = program.pc.text().columns();
    const int offset = program.ctx.frame.columnOffset;
    // Rows that carry no question or note once the dialog is done. The full width is compared, so
    // leftovers beside the 40-column area of a wider screen are found too.
    for (int row : {10, 13, 15, 16, 17, 19, 22, 24}) {
      EXPECT_EQ(program.rowText(0, row), blanks(width)) << rejected.substr(0, 6) << " row " << row;
    }
    EXPECT_EQ(program.rowText(0, 21),
              blanks(offset) + "Enter tempo (crotchets/min.) [120]: " + blanks(width - offset - 36))
        << rejected.substr(0, 6);
    EXPECT_EQ(program.textAt(0, 9, 1, 40), "Enter rhythm:4 4" + blanks(24));
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, LongRejectedLine,
                         ::testing::Values(AdapterKind::Pages40, AdapterKind::Pages80,
                                           AdapterKind::Single));

TEST(EntryDialog, TitleIsShownWhileTheRhythmIsAsked) {
  ProgramFixture program;
  std::string title;
  int preset = 0;
  Typist(program)
      .then([&] {
        title = program.textAt(0, 25, 1, 40);
        preset = program.presetAt(0, 25, 1);
      })
      .type("\r\r\r");
  enterRhythm(program.ctx);
  EXPECT_EQ(title, blanks(15) + "Input page" + blanks(15));
  EXPECT_EQ(preset, 3);
}

TEST(EntryDialog, ShortRhythmLeavesThePageUnscrolled) {
  ProgramFixture program;
  Typist(program).type("-4 4 6\r120\ry");
  enterRhythm(program.ctx);
  EXPECT_EQ(program.textAt(0, 1, 7, 21), "═─ RHYTHMATE version ");
  EXPECT_EQ(program.textAt(0, 9, 1, 20), "Enter rhythm:-4 4 6 ");
  // The echo fits on row 9 and Enter moves the cursor to row 10, well above the note on row 18, so
  // nothing has to scroll.
  EXPECT_EQ(program.ctx.entry.entryEndRow, 10);
  EXPECT_EQ(program.ctx.tempo.tempo, 120);
}

TEST(EntryDialog, LongRhythmScrollsOutOfTheWayOfTheTempoQuestion) {
  ProgramFixture program;
  std::string line;
  for (int i = 0; i < 200; ++i) line += i ? " 4" : "4";  // 399 characters
  Typist(program).type(line + "\r96\rN");
  enterRhythm(program.ctx);
  const Context& ctx = program.ctx;
  // The echo ran from column 14 of row 9 to column 12 of row 19; Enter left the cursor on
  // row 20, so the page moved up three rows.
  EXPECT_EQ(ctx.entry.entryEndRow, 20);
  // Three rows up, the first instruction line has moved from row 4 to row 1 and the title is gone.
  EXPECT_EQ(program.textAt(0, 1, 1, 40), "Enter rhythm,specifying interval lengths");
  EXPECT_EQ(program.textAt(0, 16, 1, 12), " 4 4 4 4 4 4");
  EXPECT_EQ(program.textAt(0, 16, 13, 28), blanks(28));
  EXPECT_EQ(program.textAt(0, 17, 1, 40), blanks(40));
  EXPECT_EQ(program.textAt(0, 18, 1, 40), "(The next settings may be changed later)");
  EXPECT_EQ(program.textAt(0, 21, 1, 38), "Enter tempo (crotchets/min.) [120]: 96");
  EXPECT_EQ(program.textAt(0, 23, 1, 37), "Accent on (first) beat(s)? [Y]/N: NO ");
  // Of the 200 intervals typed, those beyond the 128th are dropped without the line being
  // rejected.
  EXPECT_EQ(ctx.rhythm.beatCount, 128);
  EXPECT_EQ(ctx.tempo.tempo, 96);
  EXPECT_FALSE(ctx.rhythm.accentsOn);
}

TEST(EntryDialog, LongShorthandEchoScrollsToo) {
  ProgramFixture program;
  Typist(program).type("-128 32767\r\r\r");
  enterRhythm(program.ctx);
  buildBarScore(program.ctx);
  const Context& ctx = program.ctx;
  // 128 echoes of " 32767 " scroll the window while they are written; the cursor ends on
  // row 24, and seven more rows make room.
  EXPECT_EQ(ctx.entry.entryEndRow, 24);
  std::string row17 = program.textAt(0, 17, 1, 40);
  // Searched for rather than compared, so the columns in which the echo falls are left open.
  EXPECT_NE(row17.find("32767 "), std::string::npos) << row17;
  EXPECT_EQ(program.textAt(0, 18, 1, 40), "(The next settings may be changed later)");
  EXPECT_EQ(program.textAt(0, 19, 1, 40), blanks(40));
  EXPECT_EQ(program.textAt(0, 20, 1, 40), "Tempo may be from slow, 32 to fast, 255;");
  EXPECT_EQ(program.textAt(0, 22, 1, 40), blanks(40));
  EXPECT_EQ(program.textAt(0, 24, 1, 40), blanks(40));
  EXPECT_EQ(ctx.rhythm.beatCount, 128);
  // Beats are numbered from 1, so index 128 is the last one.
  EXPECT_EQ(ctx.rhythm.beatExtraWholeRests[128], 2046);
}

TEST(EntryDialog, ThousandCharacterLineIsTakenAndContained) {
  ProgramFixture program;
  std::string line;
  while (line.size() < 1000) line += "4 ";
  Typist(program).type(line + "\r\r\r");
  enterRhythm(program.ctx);
  const Context& ctx = program.ctx;
  EXPECT_TRUE(ctx.rhythm.rhythmAccepted);
  // The line holds 500 intervals, of which the first 128 count.
  EXPECT_EQ(ctx.rhythm.beatCount, 128);
  EXPECT_EQ(ctx.entry.entryEndRow, 24);
  EXPECT_EQ(program.textAt(0, 18, 1, 40), "(The next settings may be changed later)");
  EXPECT_EQ(program.textAt(0, 23, 1, 37), "Accent on (first) beat(s)? [Y]/N: YES");
}

// A line longer than the entry holds is cut without more than a beep per key while it is
// typed; once it is taken, the message line says so during the next questions, in place of
// the picture of the bar, whether the line was typed or pasted.
TEST(EntryDialog, ALineCutAtTheLimitIsSaidOnTheMessageLine) {
  // Grows by two characters at a time, so it meets the limit exactly only while the limit is even.
  // The notice below spells out 1000 and has to change along with the limit.
  std::string full;
  while (full.size() < kMaxLineInput) full += "4 ";
  const std::string cutNotice = "  Rhythm line cut after 1000 characters ";
  const struct {
    const char* name;
    std::string line;
    bool pasted;
    bool cut;
  } cases[] = {
      {"exactly the limit", full, false, false},
      {"one key beyond it", full + "8", false, true},
      {"pasted far beyond it", full + full, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture program;
    std::string message;
    int preset = 0;
    const auto look = [&] {
      message = program.textAt(0, 25, 1, 40);
      preset = program.presetAt(0, 25, 1);
    };
    if (c.pasted) {
      // The whole line arrives at one moment, Enter included. The look at 1.0 s falls before the
      // remaining answers at 1.5 s, while the tempo question is still open.
      program.sim.scriptText(0.2, c.line + "\r");
      program.sim.onTime(1.0, look);
      program.sim.scriptText(1.5, "\r\r");
    } else {
      Typist(program).type(c.line + "\r").then(look).type("\r\r");
    }
    enterRhythm(program.ctx);
    ASSERT_TRUE(program.ctx.rhythm.rhythmAccepted);
    EXPECT_EQ(program.ctx.rhythm.rhythmText, full);
    if (c.cut) {
      EXPECT_EQ(message, cutNotice);
      EXPECT_EQ(preset, 2);
    } else {
      EXPECT_EQ(message, utf8OfCp437(rhythmGraphicOf(program.ctx.rhythm)));
    }
  }
}

TEST(EntryDialog, ControlKeysNeverReachTheRhythm) {
  ProgramFixture program;
  int bells = program.sim.bells();
  // Characters 1 and 27 and the Left key are refused with one beep each, which makes the three
  // bells expected below.
  Typist(program)
      .type("4")
      .key(1, 30)
      .key(27, 1)
      .type(" -4")
      .extendedKey(scan::Left)
      .type("\r\r\r");
  enterRhythm(program.ctx);
  EXPECT_EQ(program.ctx.rhythm.rhythmText, "4 -4");
  EXPECT_EQ(program.textAt(0, 9, 1, 18), "Enter rhythm:4 -4 ");
  EXPECT_EQ(program.sim.bells(), bells + 3);
  EXPECT_EQ(program.ctx.rhythm.beatCount, 2);
}

TEST(EntryDialog, ATabSeparatesTwoItems) {
  ProgramFixture program;
  // A tab ahead of the first item adds nothing, and one between the items works as a space: two
  // beats of 4 make a bar of 8.
  Typist(program).key(9, 15).type("4").key(9, 15).type("4\r\r\r");
  enterRhythm(program.ctx);
  EXPECT_EQ(program.ctx.rhythm.beatCount, 2);
  EXPECT_EQ(program.ctx.rhythm.barLength, 8);
}

// A line pasted at once gives the same rhythm as the same line typed slowly, past the 15
// keys the keyboard buffer holds.
TEST(EntryDialog, APastedRhythmEqualsTheSameRhythmTypedSlowly) {
  struct Case {
    std::string item;
    int items;
  };
  // The first line has two items more than the 128 allowed; the second adds up to 4194176
  // sixteenths, far beyond 16 bits. Both stay below the 1000-character limit.
  for (const Case& c : {Case{"1 ", 130}, Case{"32767 ", 128}}) {
    std::string line;
    for (int i = 0; i < c.items; ++i) line += c.item;
    ProgramFixture typed;
    Typist(typed).type(line + "\r\r\r");
    enterRhythm(typed.ctx);
    ProgramFixture pasted;
    // The answers to the later questions are pasted along with the line, so they must wait for
    // their questions instead of being lost.
    pasted.sim.scriptText(0.2, line + "\r\r\r");
    enterRhythm(pasted.ctx);
    SCOPED_TRACE(c.item);
    EXPECT_EQ(typed.ctx.rhythm.beatCount, 128);
    EXPECT_EQ(pasted.ctx.rhythm.beatCount, typed.ctx.rhythm.beatCount);
    EXPECT_EQ(pasted.ctx.rhythm.barLength, typed.ctx.rhythm.barLength);
    EXPECT_EQ(pasted.ctx.rhythm.rhythmText, typed.ctx.rhythm.rhythmText);
  }
}

TEST(EntryDialog, AccentQuestionTakesOnlyItsAnswers) {
  struct Case {
    std::string keys;
    const char* accent;
  };
  for (const Case& c :
       {Case{"Y", "YES"}, Case{"y", "YES"}, Case{"\r", "YES"}, Case{"N", "NO"}, Case{"n", "NO"}}) {
    ProgramFixture program;
    Typist(program).type("\r\r" + c.keys);
    enterRhythm(program.ctx);
    EXPECT_EQ(program.ctx.rhythm.accentsOn, std::string(c.accent) == "YES") << c.keys;
    // The third character of "NO" is its terminating zero, so a blank is added to fill the three
    // columns from 35 on.
    EXPECT_EQ(program.textAt(0, 23, 35, 3), std::string(c.accent) + (c.accent[2] ? "" : " "));
  }
}

TEST(EntryDialog, OtherKeysAtTheAccentQuestionBeepAndTheWaitGoesOn) {
  ProgramFixture program;
  int bells = program.sim.bells();
  // A starting value that no screen row would give, so the test fails if the callback never runs.
  std::string accentWhileWaiting = "unset";
  Typist(program)
      .type("\r\rXq ")
      .extendedKey(scan::F1)
      .extendedKey(scan::Up)
      .then([&] { accentWhileWaiting = program.textAt(0, 23, 35, 3); })
      .type("n");
  enterRhythm(program.ctx);
  EXPECT_EQ(accentWhileWaiting, "   ");
  // One beep each for X, q, the space, F1 and Up.
  EXPECT_EQ(program.sim.bells(), bells + 5);
  EXPECT_FALSE(program.ctx.rhythm.accentsOn);
}

TEST(EntryDialog, TempoAnswersGiveADefinedTempo) {
  struct Case {
    std::string answer;
    int raw;
    int applied;
  };
  // Halves round to the even neighbour: 31.5 and 32.5 both give 32, and 60.5 gives 60. Answers as
  // extreme as 40000 and -40000 are stored as 256 and 9, which applyTempo then brings to the
  // limits 255 and 32. Anything read as 0 becomes 120, including 0x10, which is not taken as
  // hexadecimal.
  for (const Case& c :
       {Case{"", 0, 120}, Case{"1000", 1000, 255}, Case{"-5", -5, 32}, Case{"31.5", 32, 32},
        Case{"32.5", 32, 32}, Case{"40000", 256, 255}, Case{"-40000", 9, 32},
        Case{"1E999", 256, 255}, Case{"-1E999", 9, 32}, Case{"abc", 0, 120}, Case{"0", 0, 120},
        Case{"60.5", 60, 60}, Case{"0x10", 0, 120}}) {
    ProgramFixture program;
    Typist(program).type("\r" + c.answer + "\r\r");
    enterRhythm(program.ctx);
    // Has to be read before applyTempo, which overwrites the same field with the tempo brought
    // into range.
    EXPECT_EQ(program.ctx.tempo.tempo, c.raw) << c.answer;
    EXPECT_EQ(program.ctx.entry.tempoAnswer, c.answer);
    applyTempo(program.ctx);
    EXPECT_EQ(program.ctx.tempo.tempo, c.applied) << c.answer;
  }
}

}  // namespace
}  // namespace rhythmate
