/*
 * Routes the speaker through voiced_, which is attached before the inner sink starts pulling from
 * it; the speaker's own voice and a null sink go unwrapped.
 */
#include "host/sound/voiced_sink.h"

namespace rhythmate::host {

void VoicedSink::start(SampleSource& source) {
  voiced_.attach(source, inner_->sampleRate());
  inner_->start(voiced_);
}

std::unique_ptr<AudioSink> withClickVoice(std::unique_ptr<AudioSink> sink, ClickVoice voice,
                                          double volume) {
  if (voice == ClickVoice::Speaker || !sink) return sink;
  return std::make_unique<VoicedSink>(std::move(sink), voice, volume);
}

}  // namespace rhythmate::host
