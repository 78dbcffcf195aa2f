#include "host/clock_paced_sink.h"

#include <algorithm>
#include <chrono>

#include "host/real_time_source.h"
#include "host/terminal_restore.h"

namespace rhythmate::host {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
// Woken later than meant by more than this, the thread was stopped with the program.
constexpr std::int64_t kLongestCatchUp = kNanosecondsPerSecond / 4;

std::chrono::steady_clock::time_point steadyAt(std::int64_t nanoseconds) {
  // CLOCK_MONOTONIC is the steady clock of libstdc++ on Linux.
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

ClockPacedSink::~ClockPacedSink() {
  stop();
}

void ClockPacedSink::start(SampleSource& source) {
  startFrom(source, monotonicNanoseconds());
}

void ClockPacedSink::startFrom(SampleSource& source, std::int64_t firstFrameNanoseconds) {
  stop();
  block_.assign(std::max(1u, rate_ / 100), 0.0f);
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

std::uint64_t ClockPacedSink::framesDueAt(std::int64_t nanoseconds, std::int64_t origin) const {
  if (nanoseconds <= origin) return 0;
  // Microseconds first: the product stays far inside 64 bits for years of running.
  return static_cast<std::uint64_t>(nanoseconds - origin) / 1000 * rate_ / 1000000;
}

bool ClockPacedSink::renderUntil(SampleSource& source, std::uint64_t frame, bool held) {
  while (rendered_ < frame) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(frame - rendered_, block_.size()));
    if (held) {
      source.renderHeld(block_.data(), n);
    } else {
      source.render(block_.data(), n);
    }
    if (!deliver(block_.data(), n)) {
      failed_.store(true, std::memory_order_release);
      return false;
    }
    rendered_ += n;
    frames_.store(base_ + rendered_, std::memory_order_relaxed);
  }
  return true;
}

void ClockPacedSink::run(SampleSource& source, std::int64_t origin) {
  // The moment the thread meant to wake; -1 while it is awake.
  std::int64_t plannedWake = -1;
  // The frames due now. A thread that woke far later than it meant to was stopped with the
  // whole program (job control): the pacing goes on from now, instead of catching up the
  // stopped time in a burst of notes.
  const auto framesDueNow = [&] {
    const std::int64_t now = monotonicNanoseconds();
    if (plannedWake >= 0 && now - plannedWake > kLongestCatchUp) origin += now - plannedWake;
    plannedWake = -1;
    return framesDueAt(now, origin);
  };
  // Frames are counted from this start; a restarted sink continues the file but paces anew.
  rendered_ = 0;
  base_ = frames_.load(std::memory_order_relaxed);
  // The frame at which the next note was to begin when the thread went to sleep.
  std::uint64_t plannedOnset = SampleSource::kNoOnset;
  std::int64_t queuedAt = -1;
  while (true) {
    if (queuedAt >= 0) {
      // Notes queued while the thread slept begin when they were queued, not when it slept
      // off: the frames before that are silence (or the sounding note's end).
      const std::uint64_t before = std::min(framesDueAt(queuedAt, origin), plannedOnset);
      if (before > rendered_ && !renderUntil(source, before, true)) return;
    }
    if (!renderUntil(source, framesDueNow(), false)) return;

    const std::int64_t now = monotonicNanoseconds();
    std::int64_t wakeAt = now + static_cast<std::int64_t>(kIdleSeconds * kNanosecondsPerSecond);
    plannedOnset = SampleSource::kNoOnset;
    const std::uint64_t toOnset = source.framesToNextOnset();
    if (toOnset != SampleSource::kNoOnset) {
      plannedOnset = rendered_ + toOnset;
      // The moment the frame after the onset is due, so the onset itself is rendered then.
      const std::uint64_t frame = plannedOnset + 1;
      const auto nanoseconds =
          static_cast<std::int64_t>((frame * 1000000 + rate_ - 1) / rate_ * 1000);
      wakeAt = std::min(wakeAt, origin + nanoseconds);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    plannedWake = wakeAt;
    wakeSignal_.wait_until(lock, steadyAt(wakeAt), [this] { return stopping_ || queuedAt_ >= 0; });
    if (stopping_) {
      // Up to the moment of the stop: whoever pulls the speaker next (a device taking over)
      // goes on from the frame that is due now, not from this thread's last wake.
      lock.unlock();
      renderUntil(source, framesDueNow(), false);
      return;
    }
    queuedAt = queuedAt_;
    queuedAt_ = -1;
    wakeUps_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace rhythmate::host
