#include "host/sound/speaker_pacer.h"

#include <algorithm>

namespace rhythmate::host {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
// Woken later than meant by more than this, the driver was stopped with the program.
constexpr std::int64_t kLongestCatchUp = kNanosecondsPerSecond / 4;

}  // namespace

SpeakerPacer::SpeakerPacer(unsigned sampleRate, std::uint64_t aheadFrames)
    : rate_(sampleRate), aheadFrames_(aheadFrames), block_(std::max(1u, sampleRate / 100), 0.0f) {}

void SpeakerPacer::restart(std::int64_t originNanoseconds) {
  origin_ = originNanoseconds;
  stops_.reset();
  rendered_ = 0;
  wakeAt_ = -1;
  plannedOnset_ = SampleSource::kNoOnset;
}

std::uint64_t SpeakerPacer::framesDueAt(std::int64_t nanoseconds) const {
  if (nanoseconds <= origin_) return 0;
  // Microseconds first: the product stays far inside 64 bits for years of running.
  return static_cast<std::uint64_t>(nanoseconds - origin_) / 1000 * rate_ / 1000000;
}

bool SpeakerPacer::renderUntil(SampleSource& source, Output& output, std::uint64_t frame,
                               bool held) {
  while (rendered_ < frame) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(frame - rendered_, block_.size()));
    if (held) {
      source.renderHeld(block_.data(), n);
    } else {
      source.render(block_.data(), n);
    }
    if (!output.accept(block_.data(), n, rendered_)) return false;
    rendered_ += n;
  }
  return true;
}

bool SpeakerPacer::advance(SampleSource& source, Output& output, std::int64_t now,
                           std::int64_t queuedAt) {
  // Stopped with the whole program (job control), the pacing leaves the stopped time out
  // instead of catching it up in a burst of notes: exactly, for a stop the program timed
  // (SIGTSTP); else from the wake planned before it.
  if (const double stopped = stops_.take(); stopped > 0) {
    origin_ += static_cast<std::int64_t>(stopped * 1e9);
  } else if (wakeAt_ >= 0 && now - wakeAt_ > kLongestCatchUp) {
    origin_ += now - wakeAt_;
  }
  std::uint64_t due = framesDueAt(now);
  if (queuedAt >= 0) {
    const std::uint64_t before = std::min(framesDueAt(queuedAt), plannedOnset_);
    if (before > rendered_ && !renderUntil(source, output, before, true)) return false;
    // Woken at once for them, less than a frame may have passed: the frame they begin on is
    // rendered now all the same.
    due = std::max(due, rendered_ + 1);
  }
  if (!renderUntil(source, output, due, false)) return false;
  const std::uint64_t aheadUntil = due + aheadFrames_;
  const std::uint64_t sounding = source.framesSounding();
  if (sounding > 0 && rendered_ < aheadUntil &&
      !renderUntil(source, output, std::min(rendered_ + sounding, aheadUntil), false)) {
    return false;
  }

  wakeAt_ = now + static_cast<std::int64_t>(kIdleSeconds * kNanosecondsPerSecond);
  if (aheadFrames_ > 0 && source.framesSounding() > 0) {
    // A tone longer than the window: its next piece is rendered halfway through this one.
    wakeAt_ = std::min(wakeAt_, momentOf(rendered_ - aheadFrames_ / 2));
  }
  plannedOnset_ = SampleSource::kNoOnset;
  const std::uint64_t toOnset = source.framesToNextOnset();
  if (toOnset != SampleSource::kNoOnset) {
    plannedOnset_ = rendered_ + toOnset;
    // The moment the frame after the onset is due, so the onset itself is rendered then.
    wakeAt_ = std::min(wakeAt_, momentOf(plannedOnset_ + 1));
  }
  return true;
}

std::int64_t SpeakerPacer::momentOf(std::uint64_t frame) const {
  // Rounded up to the microsecond, so the frame is due by then.
  return origin_ + static_cast<std::int64_t>((frame * 1000000 + rate_ - 1) / rate_ * 1000);
}

}  // namespace rhythmate::host
