// An audio sink without a device: a thread that pulls from the speaker exactly as many
// frames as the steady clock says are due since the start, in blocks of at most 10 ms, so
// the rendered position never drifts from the clock. The thread sleeps until the next note
// begins (or about a second while nothing is queued) and is woken when notes are queued.
// What happens to the samples is up to the subclass.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/sound/speaker_pacer.h"
#include "platform/ports.h"

namespace rhythmate::host {

class ClockPacedSink : public AudioSink, private SpeakerPacer::Output {
 public:
  explicit ClockPacedSink(unsigned sampleRate) : rate_(sampleRate), pacer_(sampleRate, 0) {}
  ~ClockPacedSink() override;

  unsigned sampleRate() const override { return rate_; }
  // Starts pulling; the first frame is due now.
  void start(SampleSource& source) override;
  // Starts pulling with the first frame due at that CLOCK_MONOTONIC time (a take-over from
  // a device that stopped: the frames since it last asked are rendered at once, so the
  // notes keep their grid).
  void startFrom(SampleSource& source, std::int64_t firstFrameNanoseconds);
  // Renders up to the frame due now, then pulls nothing more.
  void stop() override;
  bool failed() const override { return failed_.load(std::memory_order_acquire); }
  void notesQueued() override;

  std::uint64_t framesRendered() const { return frames_.load(std::memory_order_relaxed); }
  // Times the thread woke up since the sink was made (for the benchmarks and tests).
  std::uint64_t wakeUps() const { return wakeUps_.load(std::memory_order_relaxed); }

 protected:
  // Called on the sink's thread with each rendered block; false when the samples could not
  // be delivered (the sink then fails and pulls nothing more).
  virtual bool deliver(const float* samples, std::size_t frames) = 0;
  // Subclasses with a destructor of their own call stop() in it first.

 private:
  void run(SampleSource& source, std::int64_t origin);
  bool accept(const float* samples, std::size_t frames, std::uint64_t firstFrame) override;

  unsigned rate_;
  std::thread thread_;
  std::mutex mutex_;  // guards only the sleep and its reasons, never the rendering
  std::condition_variable wakeSignal_;
  bool stopping_ = false;
  std::int64_t queuedAt_ = -1;  // CLOCK_MONOTONIC of the latest notes queued, -1: none new
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<std::uint64_t> wakeUps_{0};
  SpeakerPacer pacer_;      // sink thread
  std::uint64_t base_ = 0;  // frames rendered before this start
};

}  // namespace rhythmate::host
