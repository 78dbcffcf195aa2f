#include "platform/speaker.h"

#include <algorithm>
#include <cstring>

namespace rhythmate {

void Speaker::setSampleRate(unsigned rate) {
  rate_ = rate;
  timeline_.setSampleRate(rate);
  // About a millisecond of fade at both ends of a tone keeps the clicks free of pops.
  fadeFrames_ = std::max(1u, rate / 1000);
}

void Speaker::setVolume(double volume) {
  const double clamped = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
  amplitude_.store(static_cast<float>(kAmplitude * clamped), std::memory_order_relaxed);
}

std::uint64_t Speaker::freeSlots() const {
  return kRingSize -
         (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
}

void Speaker::push(const MusicNote& note) {
  const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  ring_[tail % kRingSize] = note;
  tail_.store(tail + 1, std::memory_order_release);
}

void Speaker::notifyQueued() {
  if (sink_ != nullptr) sink_->notesQueued();
}

int Speaker::waiting() const {
  const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  const std::uint64_t from =
      std::max(head_.load(std::memory_order_acquire), stopTail_.load(std::memory_order_relaxed));
  return static_cast<int>(tail - from);
}

void Speaker::stop() {
  stopTail_.store(tail_.load(std::memory_order_relaxed), std::memory_order_release);
}

bool Speaker::takeNoteStart(NoteOnset& onset) {
  const std::uint64_t read = onsetsRead_.load(std::memory_order_relaxed);
  if (read == onsetsWritten_.load(std::memory_order_acquire)) return false;
  onset = onsets_[read % kOnsetRingSize];
  onsetsRead_.store(read + 1, std::memory_order_release);
  return true;
}

// A new threshold leaves an event that is already due alone: held, it still runs at the next
// enable, as the bar start does when it falls between the hold and the new threshold.
void Speaker::armLow(int n) {
  lowCount_.store(n, std::memory_order_relaxed);
}

void Speaker::setLowState(QueueLowState state) {
  lowState_.store(state, std::memory_order_relaxed);
  if (state == QueueLowState::Off) lowGeneration_.fetch_add(1, std::memory_order_release);
}

bool Speaker::takeDueLow() {
  std::uint64_t expected = lowGeneration_.load(std::memory_order_relaxed);
  return lowDue_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

void Speaker::applyStop() {
  const std::uint64_t stopTail = stopTail_.load(std::memory_order_acquire);
  if (stopTail <= appliedStop_) return;
  appliedStop_ = stopTail;
  BlockEvent stopped;
  stopped.kind = BlockEvent::Kind::Stop;
  stopped.frame = position_;
  report(stopped);
  // A note queued after the stop plays on; one queued before it is cut.
  if (playing_ && currentPosition_ < stopTail) {
    playing_ = false;
    silent_.store(true, std::memory_order_release);
  }
  if (readPosition_ < stopTail) {
    readPosition_ = stopTail;
    head_.store(readPosition_, std::memory_order_release);
  }
}

bool Speaker::beginNext() {
  applyStop();
  if (held_) return false;
  const std::uint64_t tail = tail_.load(std::memory_order_acquire);
  if (readPosition_ == tail) return false;
  const int waitingBefore = static_cast<int>(tail - readPosition_);
  current_ = ring_[readPosition_ % kRingSize];
  currentPosition_ = readPosition_;
  const bool newRun = !playing_;
  if (!playing_) {
    // The queue had run dry: this note starts a new run here.
    runStart_ = position_;
    timeline_.restart();
  }
  playing_ = true;
  silent_.store(false, std::memory_order_release);
  onset_ = position_;
  // A pause sounds nothing from its very first frame.
  soundEnd_ = current_.pause
                  ? onset_
                  : runStart_ + timeline_.offsetAfter(current_.tempo, current_.soundingLength());
  end_ = runStart_ + timeline_.offsetAfter(current_.tempo, current_.length);
  timeline_.add(current_.tempo, current_.length);
  phase_ = 0;
  phaseStep_ = current_.pause ? 0 : noteFrequency(current_.octave) / rate_;
  report(BlockEvent{.kind = BlockEvent::Kind::NoteStart,
                    .frame = onset_,
                    .soundFrames = soundEnd_ - onset_,
                    .length = current_.length,
                    .octave = current_.octave,
                    .newRun = newRun});

  ++readPosition_;
  head_.store(readPosition_, std::memory_order_release);
  const std::uint64_t index = begunCount_.fetch_add(1, std::memory_order_relaxed);

  const std::uint64_t generation = lowGeneration_.load(std::memory_order_acquire);
  if (waitingBefore == lowCount_.load(std::memory_order_relaxed) &&
      lowState_.load(std::memory_order_relaxed) != QueueLowState::Off) {
    lowDue_.store(generation, std::memory_order_release);
  }

  // The trace ring drops note starts when the program has not drained it for a long time.
  const std::uint64_t written = onsetsWritten_.load(std::memory_order_relaxed);
  if (written - onsetsRead_.load(std::memory_order_acquire) < kOnsetRingSize) {
    onsets_[written % kOnsetRingSize] = NoteOnset{index, onset_};
    onsetsWritten_.store(written + 1, std::memory_order_release);
  }

  if (waker_ != nullptr) waker_->wake();
  return true;
}

void Speaker::report(const BlockEvent& event) {
  if (blockEventCount_ < blockEvents_.size()) blockEvents_[blockEventCount_++] = event;
}

void Speaker::render(float* out, std::size_t frames) {
  play(out, frames);
}

void Speaker::skip(std::size_t frames) {
  play(nullptr, frames);
}

void Speaker::play(float* out, std::size_t frames) {
  blockEventCount_ = 0;
  applyStop();
  std::size_t done = 0;
  while (done < frames) {
    if (!playing_ || position_ >= end_) {
      if (!beginNext()) {
        playing_ = false;
        silent_.store(true, std::memory_order_release);
        if (out != nullptr) std::memset(out + done, 0, (frames - done) * sizeof(float));
        position_ += frames - done;
        return;
      }
      continue;  // a note of no frames at all ends where it starts
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(frames - done, end_ - position_));
    if (out != nullptr) {
      synthesize(out + done, n);
    } else {
      passTone(n);
    }
    done += n;
    position_ += n;
  }
}

void Speaker::renderHeld(float* out, std::size_t frames) {
  held_ = true;
  render(out, frames);
  held_ = false;
}

void Speaker::synthesize(float* out, std::size_t frames) {
  const std::uint64_t first = position_;
  const std::uint64_t sounding =
      first < soundEnd_ ? std::min<std::uint64_t>(frames, soundEnd_ - first) : 0;
  const std::uint64_t length = soundEnd_ - onset_;
  const std::uint64_t fade = std::max<std::uint64_t>(1, std::min(fadeFrames_, length / 2));
  const float amplitude = amplitude_.load(std::memory_order_relaxed);
  const float perFadeFrame = amplitude / static_cast<float>(fade);
  for (std::uint64_t i = 0; i < sounding; ++i) {
    const std::uint64_t j = first + i - onset_;
    float level = amplitude;
    if (j < fade) {
      level = perFadeFrame * static_cast<float>(j + 1);
    } else if (length - j <= fade) {
      level = perFadeFrame * static_cast<float>(length - j);
    }
    out[i] = phase_ < 0.5 ? level : -level;
    phase_ += phaseStep_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
  std::memset(out + sounding, 0, (frames - sounding) * sizeof(float));
}

void Speaker::passTone(std::size_t frames) {
  // The phase matters only while the tone goes on after these frames: the next note starts
  // its own.
  const std::uint64_t last = position_ + frames;
  if (last >= soundEnd_) return;
  for (std::size_t i = 0; i < frames; ++i) {
    phase_ += phaseStep_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

bool Speaker::currentLives(std::uint64_t stopTail) const {
  // A note cut by a stop sounds no more: the next render silences it.
  return playing_ && currentPosition_ >= stopTail;
}

std::uint64_t Speaker::framesToNextOnset() const {
  const std::uint64_t stopTail = stopTail_.load(std::memory_order_acquire);
  const std::uint64_t from = std::max(readPosition_, stopTail);
  if (tail_.load(std::memory_order_acquire) == from) return kNoOnset;
  if (!currentLives(stopTail) || position_ >= end_) return 0;
  return end_ - position_;
}

bool Speaker::atRest() const {
  // Nothing waits, and the note that was current (or its pause) has ended or was cut.
  if (framesToNextOnset() != kNoOnset) return false;
  return !currentLives(stopTail_.load(std::memory_order_acquire)) || position_ >= end_;
}

std::uint64_t Speaker::framesSounding() const {
  const std::uint64_t toneEnd = std::min(soundEnd_, end_);
  if (!currentLives(stopTail_.load(std::memory_order_acquire)) || position_ >= toneEnd) return 0;
  return toneEnd - position_;
}

std::uint64_t Speaker::framesSilent() const {
  // Up to the next note or pause, once the tone (if any) has ended or was cut.
  return framesSounding() > 0 ? 0 : framesToNextOnset();
}

}  // namespace rhythmate
