// Pulls the speaker on the steady clock: frame n of a start is rendered once the clock
// reaches origin + n / rate, in blocks of at most 10 ms, so a note begins when it is due and
// the rendered position never drifts from the clock. Whoever drives it sleeps until
// wakeAt() (the frame after the next note's onset, or a second while nothing waits) or
// until notes are queued, then calls advance() again.
#pragma once

#include <cstdint>
#include <vector>

#include "host/signals.h"
#include "platform/ports.h"

namespace rhythmate::host {

class SpeakerPacer {
 public:
  // Takes each rendered block; firstFrame counts from the start. False: the samples could
  // not be delivered, and nothing more is rendered.
  class Output {
   public:
    virtual ~Output() = default;
    virtual bool accept(const float* samples, std::size_t frames, std::uint64_t firstFrame) = 0;
  };

  // aheadFrames: after the due frames, the sounding tone is rendered up to this far ahead of
  // the clock (no note begins in it), for an output that must have a click well before it
  // is heard; 0 for none.
  SpeakerPacer(unsigned sampleRate, std::uint64_t aheadFrames);

  // A new start: the first frame is due at that CLOCK_MONOTONIC time.
  void restart(std::int64_t originNanoseconds);
  // Renders what is due at `now`. Notes queued at `queuedAt` (-1: none new) while the driver
  // slept begin when they were queued: the frames before that are the sounding note's end.
  bool advance(SampleSource& source, Output& output, std::int64_t now, std::int64_t queuedAt);
  // The moment advance() is next needed.
  std::int64_t wakeAt() const { return wakeAt_; }
  // Moves the moment the frames are due (later when positive): the output's own clock says
  // the frames are read sooner or later than the steady clock has it. Rendered frames stay;
  // the driver calls advance() at once, which plans the next wake anew.
  void shiftOrigin(std::int64_t nanoseconds) {
    origin_ += nanoseconds;
    wakeAt_ = -1;
  }
  // Frames rendered since the start.
  std::uint64_t rendered() const { return rendered_; }
  // The moment the first frame of this start was due (moved on by a stop of the program).
  std::int64_t origin() const { return origin_; }
  // The moment the frames rendered so far run out: later than now by what was rendered
  // ahead. A start that goes on from this one begins then, so the notes keep their grid.
  std::int64_t renderedUntil() const { return momentOf(rendered_); }
  // The CLOCK_MONOTONIC moment by which the frame of this start is due.
  std::int64_t dueAt(std::uint64_t frame) const { return momentOf(frame); }

  // The longest sleep while nothing is queued.
  static constexpr double kIdleSeconds = 1.0;

 private:
  bool renderUntil(SampleSource& source, Output& output, std::uint64_t frame, bool held);
  std::uint64_t framesDueAt(std::int64_t nanoseconds) const;
  // The CLOCK_MONOTONIC moment by which the frame is due.
  std::int64_t momentOf(std::uint64_t frame) const;

  unsigned rate_;
  std::uint64_t aheadFrames_;
  std::vector<float> block_;
  std::int64_t origin_ = 0;
  std::uint64_t rendered_ = 0;
  std::int64_t wakeAt_ = -1;  // -1: no wake planned (a fresh start)
  TimedStops stops_;          // the program's timed stops, left out of the pacing
  // The frame at which the next note was to begin when the driver went to sleep.
  std::uint64_t plannedOnset_ = SampleSource::kNoOnset;
};

}  // namespace rhythmate::host
