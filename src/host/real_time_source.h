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
  // After SIGTSTP or SIGSTOP and SIGCONT.
  bool takeResumedFromStop() override;

 private:
  unsigned resumesSeen_ = 0;
};

// Local time of a given CLOCK_REALTIME instant; split out so it can be checked on fixed
// instants.
LocalTime localTimeOf(long long seconds, long nanoseconds);

// CLOCK_MONOTONIC in nanoseconds. Realtime safe: the audio thread reads it too.
std::int64_t monotonicNanoseconds();

}  // namespace rhythmate::host
