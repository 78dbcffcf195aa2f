#include "host/sound/voiced_source.h"

#include <algorithm>
#include <cstring>

#include "platform/speaker.h"

namespace rhythmate::host {

void VoicedSource::attach(SampleSource& speaker, unsigned sampleRate) {
  speaker_ = &speaker;
  if (sampleRate == rate_) return;
  rate_ = sampleRate;
  sounds_ = makeVoiceSounds(voice_, sampleRate, volume_);
  click_ = {};
  at_ = 0;
  fadeLeft_ = 0;
  fadeFrames_ = std::max(1u, sampleRate / 1000);
}

void VoicedSource::render(float* out, std::size_t frames) {
  renderVoiced(out, frames, false);
}

void VoicedSource::renderHeld(float* out, std::size_t frames) {
  renderVoiced(out, frames, true);
}

void VoicedSource::renderVoiced(float* out, std::size_t frames, bool held) {
  if (voice_ == ClickVoice::Speaker) {
    held ? speaker_->renderHeld(out, frames) : speaker_->render(out, frames);
    return;
  }
  // In pieces short enough that the speaker reports every note start of each. Its tone is
  // not heard: it only moves on.
  static_assert(Speaker::kReportedFrames <= kSkipPieceFrames);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(frames - done, Speaker::kReportedFrames);
    float* block = out + done;
    const std::uint64_t first = speaker_->framesRendered();
    held ? speaker_->renderHeld(block, n) : speaker_->skip(n);
    std::size_t played = 0;
    for (const BlockEvent& event : speaker_->blockEvents()) {
      const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(event.frame - first, n));
      play(block + played, at - played);
      played = at;
      apply(event);
    }
    play(block + played, n - played);
    done += n;
  }
}

void VoicedSource::skip(std::size_t frames) {
  speaker_->skip(frames);
  // Only a stop can be among them (a note start is never silent): it ends the run.
  if (voice_ == ClickVoice::Speaker) return;
  for (const BlockEvent& event : speaker_->blockEvents()) apply(event);
}

void VoicedSource::apply(const BlockEvent& event) {
  if (event.kind == BlockEvent::Kind::Stop) {
    onsets_.stopped();
    if (fadeLeft_ == 0 && tailFrames() > 0) {
      fadeLength_ = std::min(fadeFrames_, click_.size() - at_);
      fadeLeft_ = fadeLength_;
    }
    return;
  }
  const ClickOnsets::Start start = onsets_.noteBegins(event);
  if (start == ClickOnsets::Start::None) return;
  click_ = start == ClickOnsets::Start::Accent ? std::span<const float>(sounds_.accent)
                                               : std::span<const float>(sounds_.plain);
  at_ = 0;
  fadeLeft_ = 0;
}

void VoicedSource::play(float* out, std::size_t frames) {
  std::size_t i = 0;
  if (fadeLeft_ > 0) {
    // A stop's fade: the click goes on, falling to silence.
    for (; i < frames && fadeLeft_ > 0; ++i, --fadeLeft_) {
      out[i] = click_[at_++] * static_cast<float>(fadeLeft_) / static_cast<float>(fadeLength_ + 1);
    }
    if (fadeLeft_ == 0) at_ = click_.size();
  }
  const std::size_t sounding = std::min(frames - i, click_.size() - at_);
  if (sounding > 0) std::memcpy(out + i, click_.data() + at_, sounding * sizeof(float));
  at_ += sounding;
  i += sounding;
  if (i < frames) std::memset(out + i, 0, (frames - i) * sizeof(float));
}

std::uint64_t VoicedSource::tailFrames() const {
  if (fadeLeft_ > 0) return fadeLeft_;
  return click_.size() - at_;
}

std::uint64_t VoicedSource::framesSounding() const {
  const std::uint64_t speaker = speaker_->framesSounding();
  if (voice_ == ClickVoice::Speaker) return speaker;
  // The click's tail may be rendered ahead as the speaker's tone may: up to the next note
  // start, or (nothing waiting yet) within the speaker's tone, where none can begin.
  const std::uint64_t toOnset = speaker_->framesToNextOnset();
  return std::min(tailFrames(), toOnset == kNoOnset ? speaker : toOnset);
}

std::uint64_t VoicedSource::framesSilent() const {
  if (voice_ == ClickVoice::Speaker) return speaker_->framesSilent();
  // The speaker's tone is not heard: the voice is silent from its click's end up to the
  // next note start.
  return tailFrames() > 0 ? 0 : speaker_->framesToNextOnset();
}

}  // namespace rhythmate::host
