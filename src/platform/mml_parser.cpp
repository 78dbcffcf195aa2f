/*
 * Turns a music text into notes in one pass from left to right. parseMusic works on a copy of the
 * state and lets appendNotes read the commands through a Reader; T, O and M change the copy, while
 * C and P append an entry stamped with the tempo and octave then in force. Errors leave through
 * badText as a ProgramError, and parseMusic then removes what was appended, so the caller sees the
 * whole text applied or none of it.
 */
#include "platform/mml_parser.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/program_error.h"

namespace rhythmate {
namespace {

// Takes a position counted from 0 and reports it counted from 1.
[[noreturn]] void badText(std::string_view text, std::size_t at, const std::string& why) {
  throw ProgramError(
      ErrorNumber::IllegalFunctionCall, Place::MusicText,
      "music text \"" + std::string(text) + "\" at " + std::to_string(at + 1) + ": " + why);
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ >= text_.size(); }
  std::size_t at() const { return at_; }
  // Does not check for the end: the caller must have seen atEnd() return false.
  char next() { return text_[at_++]; }
  bool take(char c) {
    if (atEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // The decimal number right after a command letter. Long digit runs are kept from
  // overflowing: any value above 99999 is out of every range anyway.
  int number(char command) {
    const std::size_t start = at_;
    long value = 0;
    while (!atEnd() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Once the value reaches 100000 further digits leave it there, so the multiplication stays
      // within a long and the result fits an int.
      value = std::min(100000L, value * 10 + (text_[at_] - '0'));
      ++at_;
    }
    if (at_ == start) badText(text_, start, std::string("a number must follow ") + command);
    return static_cast<int>(value);
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Length of 1/n of a whole note, or 0 when n is not one of the allowed values.
int pauseUnits(int n) {
  switch (n) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 64:
      // The allowed values are powers of two, so the division leaves no remainder: n = 64 gives 16
      // units.
      return kWholeNoteUnits / n;
    default:
      return 0;
  }
}

// The body of parseMusic: appends straight to `notes`, which parseMusic takes back on an error.
void appendNotes(std::string_view text, MusicState& s, std::vector<MusicNote>& notes) {
  Reader in(text);
  while (!in.atEnd()) {
    const std::size_t commandAt = in.at();
    const char command = in.next();
    switch (command) {
      case 'M': {
        if (in.take('B')) {
          s.background = true;
        } else if (in.take('S')) {
          s.staccato = true;
        } else {
          badText(text, commandAt, "unknown music mode");
        }
        break;
      }
      case 'T': {
        const int n = in.number(command);
        if (n < kMusicMinTempo || n > kMusicMaxTempo)
          badText(text, commandAt, "tempo out of range");
        s.tempo = n;
        break;
      }
      case 'O': {
        const int n = in.number(command);
        // No lower check is needed, since number() accepts no sign and cannot return a negative
        // value.
        if (n > kMusicMaxOctave) badText(text, commandAt, "octave out of range");
        s.octave = n;
        break;
      }
      case 'C': {
        const int n = in.number(command);
        if (n != 64) badText(text, commandAt, "note length not allowed");
        // Caught here so that the error names the dot; otherwise the next pass would report it as
        // an unknown command.
        if (!in.atEnd() && in.text()[in.at()] == '.') badText(text, in.at(), "dot after a note");
        notes.push_back(MusicNote{false, s.staccato, static_cast<std::uint8_t>(s.octave),
                                  static_cast<std::uint8_t>(s.tempo),
                                  static_cast<std::uint16_t>(kWholeNoteUnits / n)});
        break;
      }
      case 'P': {
        const int n = in.number(command);
        int added = pauseUnits(n);
        if (added == 0) badText(text, commandAt, "pause length not allowed");
        int length = added;
        int dots = 0;
        while (in.take('.')) {
          if (++dots > kMusicMaxDots) badText(text, in.at() - 1, "too many dots");
          // Halves what the previous step added, not the total: "P4.." gives 256 + 128 + 64 = 448
          // units. The shortest pause with four dots, 16 + 8 + 4 + 2 + 1 = 31, still halves
          // without loss.
          added /= 2;
          length += added;
        }
        notes.push_back(MusicNote{true, false, static_cast<std::uint8_t>(s.octave),
                                  static_cast<std::uint8_t>(s.tempo),
                                  static_cast<std::uint16_t>(length)});
        break;
      }
      default:
        badText(text, commandAt, "unknown music command");
    }
  }
}

}  // namespace

void parseMusic(std::string_view text, MusicState& state, std::vector<MusicNote>& notes) {
  MusicState s = state;
  const std::size_t before = notes.size();
  try {
    appendNotes(text, s, notes);
  } catch (...) {
    // Entries that were in the vector before the call stay; just those of the failed text go.
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(before), notes.end());
    throw;
  }
  state = s;
}

double noteFrequency(int octave) {
  // An octave up doubles the pitch: octave 0 is 65.406 Hz, octave 4 is 16 times that, about 1046.5
  // Hz.
  return 65.406 * std::ldexp(1.0, octave);
}

}  // namespace rhythmate
