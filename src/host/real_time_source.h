// The real machine's clocks: local wall time for the PC clock, a steady clock for traces.
#pragma once

#include <cstdint>

#include "platform/ports.h"

namespace rhythmate::host {

class RealTimeSource : public TimeSource {
 public:
  // Local time (the machine's time zone) with sub-second resolution.
  LocalTime localTime() override;
  // CLOCK_MONOTONIC in seconds.
  double monotonicSeconds() override;
  // After SIGTSTP or SIGSTOP and SIGCONT. Called at every check point.
  bool takeResumedFromStop() override;
  // The stops so far, each measured from the last reading of this source before it.
  double stoppedSeconds() override;

 private:
  // Accounts for a stop the restore handlers counted since the last reading; then reads.
  double readSteadyClock();

  unsigned resumesSeen_ = 0;
  bool resumePending_ = false;
  double lastReading_ = -1;   // steady seconds of the last reading, -1 before the first
  double suspendedSeen_ = 0;  // the SIGTSTP stops accounted for
  double stopped_ = 0;
};

// Local time of a given CLOCK_REALTIME instant; split out so it can be checked on fixed
// instants.
LocalTime localTimeOf(long long seconds, long nanoseconds);

// CLOCK_MONOTONIC in nanoseconds. Realtime safe: the audio thread reads it too.
std::int64_t monotonicNanoseconds();

}  // namespace rhythmate::host
