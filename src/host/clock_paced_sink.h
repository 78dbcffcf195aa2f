// An audio sink without a device: a thread that wakes every few milliseconds and pulls from
// the speaker exactly as many frames as the steady clock says are due since the start, in
// blocks of at most 10 ms. The rendered position therefore never drifts from the clock.
// What happens to the samples is up to the subclass.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ports.h"

namespace rhythmate::host {

class ClockPacedSink : public AudioSink {
 public:
  explicit ClockPacedSink(unsigned sampleRate) : rate_(sampleRate) {}
  ~ClockPacedSink() override;

  unsigned sampleRate() const override { return rate_; }
  void start(SampleSource& source) override;
  void stop() override;
  bool failed() const override { return failed_.load(std::memory_order_acquire); }

  std::uint64_t framesRendered() const { return frames_.load(std::memory_order_relaxed); }

 protected:
  // Called on the sink's thread with each rendered block; false when the samples could not
  // be delivered (the sink then fails and pulls nothing more).
  virtual bool deliver(const float* samples, std::size_t frames) = 0;
  // Subclasses with a destructor of their own call stop() in it first.

 private:
  void run(SampleSource& source);

  unsigned rate_;
  std::thread thread_;
  std::mutex mutex_;  // guards only the wait for the next tick, never the rendering
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> frames_{0};
  std::vector<float> block_;
};

}  // namespace rhythmate::host
