// A thread that runs one action at a moment of the steady clock, to within microseconds: a
// sound server's client mainloop wakes only to the millisecond (its poll takes whole
// milliseconds, rounded up), which would leave a click's write up to a millisecond late. The
// thread asks for the lowest real-time priority, below a sound server's own threads, so a
// busy machine does not hold it back either; without the right to it (no real-time limit for
// the user) it runs as an ordinary thread. It takes no job-control or resize signal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace rhythmate::host {

// Asks for the lowest real-time priority for the calling thread (below a sound server's own
// threads); refused without the right to it, when the thread stays an ordinary one. For a
// thread that runs for microseconds at a time and never spins.
void askLowestRealTimePriority();

class PreciseTimer {
 public:
  // The action gets the CLOCK_MONOTONIC nanoseconds it runs at; it may set the next moment.
  explicit PreciseTimer(std::function<void(std::int64_t now)> action);
  // Waits for a running action to return.
  ~PreciseTimer();
  PreciseTimer(const PreciseTimer&) = delete;
  PreciseTimer& operator=(const PreciseTimer&) = delete;

  // The moment (CLOCK_MONOTONIC nanoseconds) of the next run, replacing the one set; a moment
  // already past runs it at once; -1: none. Never blocks for longer than a run takes to start.
  void setAt(std::int64_t at);

 private:
  void run();

  std::function<void(std::int64_t)> action_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t at_ = -1;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace rhythmate::host
