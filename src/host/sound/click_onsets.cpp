/*
 * Merges short notes of one octave into a single click by summing their lengths.
 */
#include "host/sound/click_onsets.h"

namespace rhythmate::host {

ClickOnsets::Start ClickOnsets::noteBegins(const BlockEvent& note) {
  if (note.soundFrames == 0) {
    inClick_ = false;
    return Start::None;
  }
  // With notes of length 32, the second joins at 32; the third, at 64, starts a click.
  if (inClick_ && !note.newRun && note.octave == octave_ && sinceStart_ < kSixteenth) {
    sinceStart_ += note.length;
    return Start::None;
  }
  inClick_ = true;
  octave_ = note.octave;
  sinceStart_ = note.length;
  return note.octave > 0 ? Start::Accent : Start::Plain;
}

}  // namespace rhythmate::host
