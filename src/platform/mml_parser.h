// Music-macro-language text to notes: the small command set the beat texts use.
// Pure: no queue, no sound; the note queue keeps the parser state between texts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rhythmate {

// Note lengths are counted in 1/1024 of a whole note: every length the texts can name
// (1/64 with up to four dots, the 3/4 of a staccato 1/64) is a whole number of these.
inline constexpr int kWholeNoteUnits = 1024;

inline constexpr int kMusicMinTempo = 32;
inline constexpr int kMusicMaxTempo = 255;
inline constexpr int kMusicMaxOctave = 6;
inline constexpr int kMusicMaxDots = 4;

// What stays in force from one text to the next.
struct MusicState {
  int tempo = 120;  // crotchets per minute
  int octave = 4;
  bool staccato = false;    // "MS": sound 3/4 of each note
  bool background = false;  // "MB": playMusic returns at once (it always does here)
};

struct MusicNote {
  bool pause = false;
  bool staccato = false;
  std::uint8_t octave = 0;
  std::uint8_t tempo = 120;
  std::uint16_t length = 0;  // in 1/1024 of a whole note

  // The part that sounds: all of it, or 3/4 for a staccato note; nothing for a pause.
  int soundingLength() const { return pause ? 0 : (staccato ? length * 3 / 4 : length); }
  bool operator==(const MusicNote&) const = default;
};

// Appends the notes and pauses of `text` to `notes` and updates `state`. A text outside the
// command set, or a value out of range, raises ProgramError and leaves both unchanged.
//   "MB", "MS"      background, staccato
//   "T" n           tempo, n = 32..255
//   "O" n           octave, n = 0..6
//   "C" n           the note C of 1/n of a whole note, n = 64
//   "P" n {"."}     pause of 1/n, n = 1, 2, 4, 8, 16, 64; each dot adds half of what the one
//                   before it added (at most four)
void parseMusic(std::string_view text, MusicState& state, std::vector<MusicNote>& notes);

// Pitch of C in the given octave, in hertz.
double noteFrequency(int octave);

}  // namespace rhythmate
