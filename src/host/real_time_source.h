// The real machine's clocks: local wall time for the PC clock, a steady clock for traces.
#pragma once

#include <cstdint>

#include "host/signals.h"
#include "platform/ports.h"

namespace rhythmate::host {

// Local time of CLOCK_REALTIME instants, converted by the C library only when the whole
// second changes: the program reads the clock many times a pass, and a time-zone conversion
// costs far more than the rest of a reading.
class LocalTimeCache {
 public:
  // The local time of that instant (the same as localTimeOf).
  LocalTime at(long long seconds, long nanoseconds);

 private:
  bool valid_ = false;
  long long second_ = 0;  // the whole second `parts_` belongs to
  LocalTime parts_;       // its local time, at the start of that second
};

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
  // Accounts for a stop the signal handlers counted since the last reading; then reads.
  double readSteadyClock();

  LocalTimeCache local_;
  unsigned resumesSeen_ = 0;
  bool resumePending_ = false;
  double lastReading_ = -1;  // steady seconds of the last reading, -1 before the first
  TimedStops stops_;         // the SIGTSTP stops accounted for
  double stopped_ = 0;
};

// Local time of a given CLOCK_REALTIME instant; split out so it can be checked on fixed
// instants.
LocalTime localTimeOf(long long seconds, long nanoseconds);

// CLOCK_MONOTONIC in nanoseconds. Realtime safe: the audio thread reads it too.
std::int64_t monotonicNanoseconds();

}  // namespace rhythmate::host
