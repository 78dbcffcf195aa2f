#include "platform/mml_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_error.h"

namespace rhythmate {
namespace {

MusicNote tone(int octave, int tempo, int length, bool staccato) {
  return MusicNote{false, staccato, static_cast<std::uint8_t>(octave),
                   static_cast<std::uint8_t>(tempo), static_cast<std::uint16_t>(length)};
}

MusicNote pause(int tempo, int length, int octave = 4) {
  return MusicNote{true, false, static_cast<std::uint8_t>(octave), static_cast<std::uint8_t>(tempo),
                   static_cast<std::uint16_t>(length)};
}

struct GoodText {
  const char* text;
  std::vector<MusicNote> notes;
};

TEST(MmlParser, ParsesTheBeatTextsIntoExactLengths) {
  const std::vector<GoodText> cases = {
      {"", {}},
      {"MBMST255O1C64C64C64C64",
       {tone(1, 255, 16, true), tone(1, 255, 16, true), tone(1, 255, 16, true),
        tone(1, 255, 16, true)}},
      {"O0C64P64P64P64",
       {tone(0, 120, 16, false), pause(120, 16, 0), pause(120, 16, 0), pause(120, 16, 0)}},
      {"T32P1", {pause(32, 1024)}},
      {"P2", {pause(120, 512)}},
      {"P4", {pause(120, 256)}},
      {"P8.", {pause(120, 128 + 64)}},
      {"P4..", {pause(120, 256 + 128 + 64)}},
      // Three dots on a half note: 15/16 of a whole note.
      {"P2...", {pause(120, 960)}},
      {"P1....", {pause(120, 1024 + 512 + 256 + 128 + 64)}},
      {"P16", {pause(120, 64)}},
      {"P64....", {pause(120, 16 + 8 + 4 + 2 + 1)}},
      {"T200P1P4..", {pause(200, 1024), pause(200, 448)}},
      {"O6C64", {tone(6, 120, 16, false)}},
      {"T0255C64", {tone(4, 255, 16, false)}},
  };
  for (const GoodText& c : cases) {
    SCOPED_TRACE(c.text);
    MusicState state;
    std::vector<MusicNote> notes;
    parseMusic(c.text, state, notes);
    EXPECT_EQ(notes, c.notes);
  }
}

TEST(MmlParser, ModesTempoAndOctaveStayInForceAcrossTexts) {
  MusicState state;
  std::vector<MusicNote> notes;
  parseMusic("MBMST200O1", state, notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(state.background);
  EXPECT_TRUE(state.staccato);
  EXPECT_EQ(state.tempo, 200);
  EXPECT_EQ(state.octave, 1);
  parseMusic("C64P16", state, notes);
  parseMusic("T40", state, notes);
  parseMusic("O0C64", state, notes);
  EXPECT_EQ(notes, (std::vector<MusicNote>{tone(1, 200, 16, true), pause(200, 64, 1),
                                           tone(0, 40, 16, true)}));
}

TEST(MmlParser, StaccatoSoundsThreeQuartersAndPausesNothing) {
  EXPECT_EQ(tone(0, 120, 16, true).soundingLength(), 12);
  EXPECT_EQ(tone(0, 120, 16, false).soundingLength(), 16);
  EXPECT_EQ(pause(120, 1024).soundingLength(), 0);
}

TEST(MmlParser, BadTextsAreProgrammingErrorsThatChangeNothing) {
  const std::vector<std::string> bad = {
      "X",                      // unknown command
      "c64",                    // lower case is not part of the set
      "MN",                     // unknown mode
      "M",                      // mode letter missing
      "T",                      // number missing
      "O",                      // number missing
      "C",                      // number missing
      "P",                      // number missing
      "P.",                     // number missing before the dot
      "T31",                    // tempo below range
      "T256",                   // tempo above range
      "T99999999999999999999",  // far out of range, no overflow
      "O7",                     // octave out of range
      "C32",                    // note length not allowed
      "C1",                     // note length not allowed
      "C64.",                   // dots on a note
      "P0",                     // pause length not allowed
      "P3",                     // pause length not allowed
      "P32",                    // pause length not allowed
      "P128",                   // pause length not allowed
      "P1.....",                // five dots
      "C64X",                   // trailing garbage
      "P16-",                   // trailing garbage
      "T120 ",                  // trailing blank
      " C64",                   // leading blank
      "MBMST255O1C64C64C64C6",  // a damaged beat text
      std::string("C64\0", 4),  // embedded zero byte
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    MusicState state;
    state.tempo = 99;
    state.octave = 2;
    std::vector<MusicNote> notes = {pause(99, 16, 2)};
    try {
      parseMusic("MST40O0" + text, state, notes);
      ADD_FAILURE() << "accepted";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::IllegalFunctionCall));
      EXPECT_EQ(e.place(), static_cast<int>(Place::MusicText));
    }
    EXPECT_EQ(state.tempo, 99);
    EXPECT_EQ(state.octave, 2);
    EXPECT_FALSE(state.staccato);
    EXPECT_EQ(notes.size(), 1u);
  }
}

TEST(MmlParser, TempoAndOctaveLimitsAreInclusive) {
  MusicState state;
  std::vector<MusicNote> notes;
  parseMusic("T32O0", state, notes);
  EXPECT_EQ(state.tempo, 32);
  EXPECT_EQ(state.octave, 0);
  parseMusic("T255O6", state, notes);
  EXPECT_EQ(state.tempo, 255);
  EXPECT_EQ(state.octave, 6);
}

TEST(MmlParser, CInOctaveNSoundsAt65Point406TimesTwoToTheN) {
  EXPECT_DOUBLE_EQ(noteFrequency(0), 65.406);
  EXPECT_DOUBLE_EQ(noteFrequency(1), 130.812);
  EXPECT_DOUBLE_EQ(noteFrequency(4), 65.406 * 16);
}

}  // namespace
}  // namespace rhythmate
