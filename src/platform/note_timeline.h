// Exact note start times within one run of the note queue (a run starts when a note is
// queued while nothing plays and lasts as long as notes follow each other without a gap).
//
// A note of k/1024 of a whole note at tempo T lasts 240 k / (1024 T) = 15 k / (64 T)
// seconds, i.e. 15 k R / (64 T) frames at R frames per second. The timeline keeps, per
// tempo, the exact remainder of that division and the whole frames apart, so the start of
// every note is the run start plus the exact sum rounded once: rounding never accumulates,
// however long the run.
#pragma once

#include <array>
#include <cstdint>

namespace rhythmate {

class NoteTimeline {
 public:
  void setSampleRate(unsigned rate) { rate_ = rate; }
  // Forgets everything: the next note is the first of a new run.
  void restart();
  // Frames from the run start to the end of everything added so far plus `units` more at
  // `tempo`, rounded to the nearest frame (halves up).
  std::uint64_t offsetAfter(int tempo, int units) const;
  // Appends a note of `units` at `tempo` to the run.
  void add(int tempo, int units);

 private:
  static constexpr int kTempi = 256;

  unsigned rate_ = 48000;
  std::uint64_t wholeFrames_ = 0;
  // Per tempo T: the part of the sum below one frame, as a numerator over 64 T.
  std::array<std::uint32_t, kTempi> remainder_{};
  std::array<bool, kTempi> used_{};
  std::array<std::uint8_t, kTempi> usedTempi_{};
  int usedCount_ = 0;
};

}  // namespace rhythmate
