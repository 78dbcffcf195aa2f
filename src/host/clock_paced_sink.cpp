#include "host/clock_paced_sink.h"

#include <algorithm>
#include <chrono>

namespace rhythmate::host {
namespace {
// With nothing waiting in the note queue the sink looks again every tick, so that a note
// queued from empty starts within a few milliseconds (no one hears a silent sink, and the
// bar's timing counts from that start); while notes wait it sleeps until the next one
// begins, since nothing the program can see happens between two note starts.
constexpr auto kTick = std::chrono::milliseconds(5);
constexpr auto kLongestSleep = std::chrono::milliseconds(20);
// Behind the clock by more than this, the thread was stopped with the whole program (job
// control): the lost time is not caught up in a burst of notes, pacing goes on from now.
constexpr auto kLongestCatchUp = std::chrono::milliseconds(250);
}  // namespace

ClockPacedSink::~ClockPacedSink() {
  stop();
}

void ClockPacedSink::start(SampleSource& source) {
  stop();
  block_.assign(std::max(1u, rate_ / 100), 0.0f);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this, &source] { run(source); });
}

void ClockPacedSink::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  thread_.join();
}

void ClockPacedSink::run(SampleSource& source) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point startedAt = Clock::now();
  // Frames are counted from this start; a restarted sink continues the file but paces anew.
  std::uint64_t rendered = 0;
  const std::uint64_t base = frames_.load(std::memory_order_relaxed);
  while (true) {
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startedAt);
    const auto renderedTime = std::chrono::nanoseconds(rendered * 1000000000 / rate_);
    if (elapsed - renderedTime > kLongestCatchUp) {
      startedAt += elapsed - renderedTime;
      elapsed = renderedTime;
    }
    const std::uint64_t due = static_cast<std::uint64_t>(elapsed.count()) / 1000 * rate_ / 1000000;
    while (rendered < due) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(due - rendered, block_.size()));
      source.render(block_.data(), n);
      if (!deliver(block_.data(), n)) {
        failed_.store(true, std::memory_order_release);
        return;
      }
      rendered += n;
      frames_.store(base + rendered, std::memory_order_relaxed);
    }
    const Clock::time_point now = Clock::now();
    Clock::time_point wakeAt = now + kTick;
    const std::uint64_t toOnset = source.framesToNextOnset();
    if (toOnset != SampleSource::kNoOnset) {
      // The moment the frame after the onset is due, so the onset itself is rendered then.
      const std::uint64_t frame = rendered + toOnset + 1;
      const auto nanoseconds = (frame * 1000000 + rate_ - 1) / rate_ * 1000;
      wakeAt = std::min(startedAt + std::chrono::nanoseconds(nanoseconds), now + kLongestSleep);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopSignal_.wait_until(lock, wakeAt, [this] { return stopping_; })) return;
  }
}

}  // namespace rhythmate::host
