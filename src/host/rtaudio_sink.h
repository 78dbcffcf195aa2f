// The system's default sound output through RtAudio (PulseAudio or PipeWire, ALSA, JACK),
// with short periods so that a note begins on the screen when it begins in the speaker.
#pragma once

#include <memory>
#include <string>

#include "platform/ports.h"

class RtAudio;

namespace rhythmate::host {

class RtAudioSink : public AudioSink {
 public:
  RtAudioSink();
  ~RtAudioSink() override;
  RtAudioSink(const RtAudioSink&) = delete;
  RtAudioSink& operator=(const RtAudioSink&) = delete;

  // Finds the default output (PulseAudio first, then ALSA, then JACK) and opens it at its
  // own preferred rate. Nothing the sound libraries say reaches the terminal.
  bool open() override;
  unsigned sampleRate() const override { return rate_; }
  void start(SampleSource& source) override;
  void stop() override;
  // True once the device reported an error or stopped asking for samples.
  bool failed() const override;
  std::string name() const override { return name_; }

  // Longest pause in the device's requests before it counts as failed.
  static constexpr double kStallSeconds = 2.0;

  struct StreamState;  // shared with the audio thread

 private:
  std::unique_ptr<RtAudio> audio_;
  std::unique_ptr<StreamState> state_;
  unsigned rate_ = 0;
  std::string name_ = "auto";
};

}  // namespace rhythmate::host
