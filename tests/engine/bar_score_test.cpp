/*
 * Checks how a beat interval, counted in sixteenths, becomes music text: a click of one sixteenth
 * followed by rests that fill the remainder. A table pins the rest text for chosen intervals, and
 * a sweep over the lengths 1 to 32767 parses the built texts back into note lengths and compares
 * the sums. Both score tests set the intervals first, then call buildBarScore, which fills the
 * per-beat rest fields that beatText and parseBeat read afterwards. The last test is separate and
 * covers how the sound setting is drawn on the main page.
 */
#include "engine/bar_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/state_queries.h"
#include "main_pages/main_page_fields.h"
#include "platform/mml_parser.h"
#include "support/program_fixture.h"

namespace rhythmate {
namespace {

using testing::ProgramFixture;

// The rests cover interval - 1 sixteenths. For 100 that is 99: five extra whole rests make 80, and
// "P1P8." adds 16 + 3. An extraWholeRests of -1 means that not even the text holds a whole rest,
// and 0 that the one in the text is enough.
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

constexpr int kSixteenthUnits = kWholeNoteUnits / 16;

// The two note counts are kept apart because the further rests are queued outside the beat text.
// An interval of 33 gives 2112 units, 5 text notes (four of the click and one "P1") and 1 further
// whole rest.
struct ParsedBeat {
  int units = 0;           // total length in 1/1024 of a whole note
  int textNotes = 0;       // notes and pauses of the beat text itself
  int wholeRestNotes = 0;  // further "P1" pauses
};

// Sounds beat b as the beat engine queues it, through the note queue's own parser: the beat
// text in one call, then the further whole rests, each "P1" after the tempo text of its
// chunk. All further whole rests are the same pause, so one is parsed and counted for all.
ParsedBeat parseBeat(const Context& ctx, int beat) {
  // One state serves all the parse calls, so settings made by the beat text still hold when the
  // further rests are parsed.
  MusicState state;
  std::vector<MusicNote> notes;
  parseMusic(beatText(ctx, beat), state, notes);
  ParsedBeat parsed;
  parsed.textNotes = static_cast<int>(notes.size());
  for (const MusicNote& note : notes) parsed.units += note.length;
  // Both -1 and 0 mean that nothing follows the beat text.
  int extra = ctx.rhythm.beatExtraWholeRests[beat];
  if (extra > 0) {
    std::vector<MusicNote> wholeRest;
    parseMusic("T" + ctx.tempo.tempoText, state, wholeRest);
    parseMusic("P1", state, wholeRest);
    // The total equals extra only if the tempo text adds no note of its own, which the sweep below
    // relies on.
    parsed.wholeRestNotes = extra * static_cast<int>(wholeRest.size());
    for (const MusicNote& note : wholeRest) parsed.units += extra * note.length;
  }
  return parsed;
}

TEST(BarScore, EveryIntervalLastsExactlyItsLengthOnTheNoteQueue) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  ctx.rhythm.accentsOn = true;
  ctx.rhythm.beatCount = 2;
  // Beats are numbered from 1, so two beats need three elements and element 0 stays unused.
  ctx.rhythm.beatRestText.assign(3, "");
  ctx.rhythm.beatExtraWholeRests.assign(3, 0);
  for (int length = 1; length <= 32767; ++length) {
    // Beat 1 is accented, beat 2 plain; with the sound off both are silent clicks.
    ctx.rhythm.beatInterval[1] = length;
    ctx.rhythm.beatInterval[2] = -length;
    buildBarScore(ctx);
    // The score is built once for both settings: muting changes the click's notes to pauses but
    // must leave the length alone.
    for (bool sound : {true, false}) {
      ctx.engine.soundOn = sound;
      for (int beat = 1; beat <= 2; ++beat) {
        ParsedBeat parsed = parseBeat(ctx, beat);
        const std::string& rest = ctx.rhythm.beatRestText[beat];
        // Dots lengthen a pause without adding a note, so counting the letter P gives the number
        // of pauses.
        int restPauses = static_cast<int>(std::count(rest.begin(), rest.end(), 'P'));
        int extra = ctx.rhythm.beatExtraWholeRests[beat];
        // ASSERT ends the test at the first wrong length instead of reporting thousands of
        // follow-on failures.
        ASSERT_EQ(parsed.units, length * kSixteenthUnits) << "L = " << length;
        ASSERT_EQ(parsed.textNotes, 4 + restPauses) << "L = " << length;
        ASSERT_LE(restPauses, 3) << "L = " << length;
        ASSERT_EQ(parsed.wholeRestNotes, std::max(extra, 0)) << "L = " << length;
        // Integer division puts the steps just after each multiple of 16: 16 gives -1, 17 gives 0,
        // 33 gives 1.
        ASSERT_EQ(extra, (length - 1) / 16 - 1) << "L = " << length;
      }
    }
  }
}

TEST(BarScore, BeatTextCarriesModeTempoClickAndRests) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  ctx.rhythm.beatCount = 3;
  ctx.rhythm.beatInterval[1] = 4;
  ctx.rhythm.beatInterval[2] = 6;
  ctx.rhythm.beatInterval[3] = -17;
  ctx.rhythm.beatRestText.assign(4, "");
  ctx.rhythm.beatExtraWholeRests.assign(4, 0);
  buildBarScore(ctx);
  // The tempo is set after the score is built and still appears as T96, so beatText must read it
  // at each call; the same goes for the accent and sound switches below.
  ctx.tempo.tempoText = "96";

  struct Case {
    bool accents;
    bool sound;
    int beat;
    int level;
    const char* text;
  };
  // Level 3 is four sounding 64ths, level 2 one sounding 64th and three pauses, level 1 four
  // pauses. Each click therefore lasts a sixteenth. Beat 1 is accented despite its positive
  // interval, beat 3 through its minus sign, and sound off overrides both.
  for (const Case& c : {Case{true, true, 1, 3, "MBMST96O1C64C64C64C64P8."},
                        Case{true, true, 2, 2, "MBMST96O0C64P64P64P64P4P16"},
                        Case{true, true, 3, 3, "MBMST96O1C64C64C64C64P1"},
                        Case{false, true, 1, 2, "MBMST96O0C64P64P64P64P8."},
                        Case{false, true, 3, 2, "MBMST96O0C64P64P64P64P1"},
                        Case{true, false, 1, 1, "MBMST96O0P64P64P64P64P8."},
                        Case{false, false, 2, 1, "MBMST96O0P64P64P64P64P4P16"}}) {
    ctx.rhythm.accentsOn = c.accents;
    ctx.engine.soundOn = c.sound;
    EXPECT_EQ(clickLevel(ctx, c.beat), c.level) << c.accents << c.sound << c.beat;
    EXPECT_EQ(beatText(ctx, c.beat), c.text) << c.accents << c.sound << c.beat;
  }
  // Interval 17 leaves exactly 16 sixteenths, which the single "P1" in the text covers.
  EXPECT_EQ(ctx.rhythm.beatExtraWholeRests[3], 0);
  EXPECT_EQ(ctx.rhythm.beatExtraWholeRests[1], -1);
}

TEST(BarScore, SoundSettingOnTheMainPage) {
  ProgramFixture program;
  Context& ctx = program.ctx;
  ctx.engine.soundOn = true;
  showSoundSetting(ctx);
  // Both settings fill three cells, so drawing one fully replaces the other; the leading line
  // character has a colour preset of its own.
  EXPECT_EQ(program.textAt(0, 13, 16, 3), "─On");
  EXPECT_EQ(program.presetAt(0, 13, 16), 1);
  EXPECT_EQ(program.presetAt(0, 13, 17), 4);
  EXPECT_EQ(program.presetAt(0, 13, 18), 4);
  ctx.engine.soundOn = false;
  showSoundSetting(ctx);
  EXPECT_EQ(program.textAt(0, 13, 16, 3), "Off");
  for (int column = 16; column <= 18; ++column) EXPECT_EQ(program.presetAt(0, 13, column), 2);
  // Drawing the setting must leave preset 1 as the current text colour for whatever is printed
  // next.
  EXPECT_EQ(ctx.pc.text().foreground(), ctx.frame.presets[1].foreground);
}

}  // namespace
}  // namespace rhythmate
