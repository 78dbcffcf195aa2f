// The sink of --audio=none, and the fallback when the sound device fails.
#pragma once

#include <memory>

#include "host/sound/clock_paced_sink.h"

namespace rhythmate::host {

// The silent sink: the speaker runs at clock pace and the samples are dropped.
class SilentAudioSink : public ClockPacedSink {
 public:
  explicit SilentAudioSink(unsigned sampleRate = 48000) : ClockPacedSink(sampleRate) {}
  ~SilentAudioSink() override { stop(); }
  bool open() override { return true; }
  std::string name() const override { return "none"; }

 protected:
  bool deliver(const float*, std::size_t) override { return true; }
};

// The PC's fallback when there is no sound device or it is lost.
inline std::unique_ptr<AudioSink> makeSilentAudioSink(unsigned sampleRate) {
  return std::make_unique<SilentAudioSink>(sampleRate);
}

}  // namespace rhythmate::host
