// The sink of --audio=none: the speaker paced on the steady clock by the program thread
// itself, at its check points, so a note that begins costs one wake-up of the program and
// none of a thread of the sink's own. The program's idle wait ends when the next note is
// due (secondsUntilDue()), and the samples are dropped.
#pragma once

#include <cstdint>

#include "host/sound/speaker_pacer.h"
#include "platform/ports.h"

namespace rhythmate::host {

class ProgramPacedSink : public AudioSink, private SpeakerPacer::Output {
 public:
  explicit ProgramPacedSink(unsigned sampleRate = 48000)
      : rate_(sampleRate), pacer_(sampleRate, 0) {}

  bool open() override { return true; }
  unsigned sampleRate() const override { return rate_; }
  // The first frame is due now.
  void start(SampleSource& source) override;
  // Renders up to the frame due now, then pulls nothing more.
  void stop() override;
  bool failed() const override { return false; }
  std::string name() const override { return "none"; }
  // Notes queued now begin now, at the next check point.
  void notesQueued() override;
  double secondsUntilDue() const override;
  void pump() override;

 private:
  bool accept(const float*, std::size_t, std::uint64_t) override { return true; }

  unsigned rate_;
  SpeakerPacer pacer_;
  SampleSource* source_ = nullptr;  // while started
  std::int64_t queuedAt_ = -1;      // CLOCK_MONOTONIC of the latest notes queued, -1: none new
};

}  // namespace rhythmate::host
