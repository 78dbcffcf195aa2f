// A sink that plays the speaker in another click voice: it hands the sink it wraps a
// VoicedSource in front of the speaker and passes everything else through.
#pragma once

#include <memory>

#include "host/click_voice.h"
#include "host/sound/voiced_source.h"
#include "platform/ports.h"

namespace rhythmate::host {

class VoicedSink : public AudioSink {
 public:
  VoicedSink(std::unique_ptr<AudioSink> inner, ClickVoice voice, double volume)
      : inner_(std::move(inner)), voiced_(voice, volume) {}
  ~VoicedSink() override { inner_->stop(); }

  bool open() override { return inner_->open(); }
  unsigned sampleRate() const override { return inner_->sampleRate(); }
  void start(SampleSource& source) override;
  void stop() override { inner_->stop(); }
  bool failed() const override { return inner_->failed(); }
  std::string name() const override { return inner_->name(); }
  double outputLatency() const override { return inner_->outputLatency(); }
  double heardAt(std::uint64_t speakerFrame) const override {
    return inner_->heardAt(speakerFrame);
  }
  void notesQueued() override { inner_->notesQueued(); }
  std::string takeNotice() override { return inner_->takeNotice(); }
  bool takeSoundEvent(SoundEvent& event) override { return inner_->takeSoundEvent(event); }
  void standBy(bool on) override { inner_->standBy(on); }
  bool readyToSound() const override { return inner_->readyToSound(); }
  std::string failure() const override { return inner_->failure(); }
  double secondsUntilDue() const override { return inner_->secondsUntilDue(); }
  void pump() override { inner_->pump(); }

 private:
  std::unique_ptr<AudioSink> inner_;
  VoicedSource voiced_;
};

// The sink as the voice needs it: the speaker's own voice plays through the sink itself,
// every sample as the speaker makes it; another voice through a VoicedSink around it.
std::unique_ptr<AudioSink> withClickVoice(std::unique_ptr<AudioSink> sink, ClickVoice voice,
                                          double volume);

}  // namespace rhythmate::host
