// Which of the speaker's note starts start a click, and which start an accent.
#include "host/sound/click_onsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rhythmate::host {
namespace {

using Start = ClickOnsets::Start;

// A note start as the speaker reports it: 'p' a pause, 's' a silent note (no frame sounds),
// '0'..'6' a sounding 1/64 note in that octave, 'L' a sounding whole note in octave 0, 'n'
// the next note begins a new run, '|' a stop.
std::vector<Start> startsOf(const std::string& notes) {
  ClickOnsets onsets;
  std::vector<Start> starts;
  bool newRun = false;
  for (const char c : notes) {
    if (c == 'n') {
      newRun = true;
      continue;
    }
    if (c == '|') {
      onsets.stopped();
      continue;
    }
    BlockEvent note;
    note.length = c == 'L' ? 1024 : 16;
    note.soundFrames = c == 'p' || c == 's' ? 0 : 100;
    note.octave = c >= '0' && c <= '6' ? static_cast<std::uint8_t>(c - '0') : 0;
    note.newRun = newRun;
    newRun = false;
    starts.push_back(onsets.noteBegins(note));
  }
  return starts;
}

TEST(ClickOnsets, ABeatStartsOneClickAndTheRestsNone) {
  constexpr Start N = Start::None, P = Start::Plain, A = Start::Accent;
  const struct {
    const char* notes;
    std::vector<Start> starts;
  } cases[] = {
      // A plain beat, its pauses, the next plain beat.
      {"0ppp0ppp", {P, N, N, N, P, N, N, N}},
      // An accent: four high notes in a row are one click, then its rest.
      {"1111pppp", {A, N, N, N, N, N, N, N}},
      // Accents on beats of one sixteenth back to back: one click each.
      {"11111111", {A, N, N, N, A, N, N, N}},
      // An accent straight after a plain beat of one sixteenth, and a plain beat after it.
      {"0ppp11110ppp", {P, N, N, N, A, N, N, N, P, N, N, N}},
      // The sound off: silent notes and pauses start nothing.
      {"sppp0ppp", {N, N, N, N, P, N, N, N}},
      // After a silent note the next sounding one starts a click, even of the same pitch.
      {"0s0", {P, N, P}},
      // Long notes of one pitch in a row: each is a click of its own.
      {"LL", {P, P}},
      // A new run starts a click, even straight after a sounding note.
      {"11n1", {A, N, A}},
      // So does a note after a stop.
      {"11|1", {A, N, A}},
      // Any octave above the lowest is an accent.
      {"3ppp", {A, N, N, N}},
  };
  for (const auto& c : cases) EXPECT_EQ(startsOf(c.notes), c.starts) << c.notes;
}

}  // namespace
}  // namespace rhythmate::host
