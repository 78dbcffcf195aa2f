// Where a voice drawn in place of the speaker starts a click, told from the notes the
// speaker begins. A click starts on the first frame of a note that sounds after a pause, at
// the start of a run, or after a note of another pitch; an accent is a note above the lowest
// octave, as the speaker plays it higher. The speaker's accent is a buzz of short notes in a
// row, so a note that follows a sounding one of the same pitch within a sixteenth note of
// the click's start goes on with that click; two accents in a row are still two clicks. A
// pause, and a note that sounds nothing, start none.
#pragma once

#include <cstdint>

#include "platform/ports.h"

namespace rhythmate::host {

class ClickOnsets {
 public:
  enum class Start { None, Plain, Accent };

  // Told each note start in the order the speaker begins them.
  Start noteBegins(const BlockEvent& note);
  // The speaker was stopped: the next note that sounds starts a click.
  void stopped() { inClick_ = false; }

  // A sixteenth note, in 1/1024 of a whole note.
  static constexpr unsigned kSixteenth = 64;

 private:
  bool inClick_ = false;
  std::uint8_t octave_ = 0;
  unsigned sinceStart_ = 0;  // length of the click's notes so far
};

}  // namespace rhythmate::host
