#include "host/sound/clock_paced_sink.h"

#include <chrono>

#include "host/real_time_source.h"
#include "host/signals.h"

namespace rhythmate::host {
namespace {

std::chrono::steady_clock::time_point steadyAt(std::int64_t nanoseconds) {
  // CLOCK_MONOTONIC is the steady clock of libstdc++ on Linux.
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

ClockPacedSink::~ClockPacedSink() {
  ClockPacedSink::stop();
}

void ClockPacedSink::start(SampleSource& source) {
  startFrom(source, monotonicNanoseconds());
}

void ClockPacedSink::startFrom(SampleSource& source, std::int64_t firstFrameNanoseconds) {
  stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
    queuedAt_ = -1;
  }
  thread_ = std::thread([this, &source, firstFrameNanoseconds] {
    holdJobControlSignals();
    run(source, firstFrameNanoseconds);
  });
}

void ClockPacedSink::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wakeSignal_.notify_all();
  thread_.join();
}

void ClockPacedSink::notesQueued() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queuedAt_ = monotonicNanoseconds();
  }
  wakeSignal_.notify_all();
}

bool ClockPacedSink::accept(const float* samples, std::size_t frames, std::uint64_t firstFrame) {
  if (!deliver(samples, frames)) return false;
  frames_.store(base_ + firstFrame + frames, std::memory_order_relaxed);
  return true;
}

void ClockPacedSink::run(SampleSource& source, std::int64_t origin) {
  // Frames are counted from this start; a restarted sink continues the file but paces anew.
  pacer_.restart(origin);
  base_ = frames_.load(std::memory_order_relaxed);
  std::int64_t queuedAt = -1;
  while (true) {
    if (!pacer_.advance(source, *this, monotonicNanoseconds(), queuedAt)) {
      failed_.store(true, std::memory_order_release);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    wakeSignal_.wait_until(lock, steadyAt(pacer_.wakeAt()),
                           [this] { return stopping_ || queuedAt_ >= 0; });
    if (stopping_) {
      // Up to the moment of the stop: whoever pulls the speaker next (a device taking over)
      // goes on from the frame that is due now, not from this thread's last wake.
      lock.unlock();
      if (!pacer_.advance(source, *this, monotonicNanoseconds(), -1)) {
        failed_.store(true, std::memory_order_release);
      }
      return;
    }
    queuedAt = queuedAt_;
    queuedAt_ = -1;
    wakeUps_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace rhythmate::host
