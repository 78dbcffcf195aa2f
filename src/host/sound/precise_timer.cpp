/*
 * Runs an action on its own thread at a settable moment. setAt() and the destructor change the
 * shared state under the mutex and then notify run(), which sleeps until the moment comes or the
 * state changes.
 */
#include "host/sound/precise_timer.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <utility>

#include "host/real_time_source.h"
#include "host/signals.h"

namespace rhythmate::host {

void askLowestRealTimePriority() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_RR);
  pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param);
}

PreciseTimer::PreciseTimer(std::function<void(std::int64_t now)> action)
    : action_(std::move(action)) {
  thread_ = std::thread([this] {
    holdJobControlSignals();
    askLowestRealTimePriority();
    run();
  });
}

PreciseTimer::~PreciseTimer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void PreciseTimer::setAt(std::int64_t at) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (at == at_) return;
    at_ = at;
  }
  changed_.notify_one();
}

void PreciseTimer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    // After each wait the loop checks everything again, so a spurious wake-up, a moved moment or a
    // quit needs no handling of its own.
    if (at_ < 0) {
      changed_.wait(lock);
      continue;
    }
    const std::int64_t now = monotonicNanoseconds();
    if (now < at_) {
      // The steady clock is CLOCK_MONOTONIC, the clock of every moment set here.
      changed_.wait_until(lock,
                          std::chrono::steady_clock::time_point(std::chrono::nanoseconds(at_)));
      continue;
    }
    // Cleared before the action, so a moment the action sets survives; the mutex is released
    // meanwhile because setAt() locks it too.
    at_ = -1;
    lock.unlock();
    action_(now);
    lock.lock();
  }
}

}  // namespace rhythmate::host
