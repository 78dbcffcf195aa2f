#include "host/real_time_source.h"

#include <ctime>

#include "host/signals.h"

namespace rhythmate::host {

LocalTime localTimeOf(long long seconds, long nanoseconds) {
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&whole, &parts);
  LocalTime local;
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  // A leap second (60) still counts inside the last second of the minute.
  local.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  local.secondsSinceMidnight = local.hour * 3600.0 + local.minute * 60.0 + local.second +
                               static_cast<double>(nanoseconds) * 1e-9;
  return local;
}

LocalTime LocalTimeCache::at(long long seconds, long nanoseconds) {
  if (!valid_ || seconds != second_) {
    parts_ = localTimeOf(seconds, 0);
    second_ = seconds;
    valid_ = true;
  }
  LocalTime local = parts_;
  local.secondsSinceMidnight += static_cast<double>(nanoseconds) * 1e-9;
  return local;
}

LocalTime RealTimeSource::localTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return local_.at(now.tv_sec, now.tv_nsec);
}

std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double RealTimeSource::readSteadyClock() {
  const double now = static_cast<double>(monotonicNanoseconds()) * 1e-9;
  const unsigned resumes = resumeCount();
  if (resumes != resumesSeen_) {
    resumesSeen_ = resumes;
    resumePending_ = true;
    if (const double timed = stops_.take(); timed > 0) {
      stopped_ += timed;  // timed by the SIGTSTP handler
    } else if (lastReading_ >= 0) {
      // A SIGSTOP, which no handler can time: the source is read at every check point,
      // many times a second, so the time since the last reading is the stop, within a pass.
      stopped_ += now - lastReading_;
    }
  }
  lastReading_ = now;
  return now;
}

bool RealTimeSource::takeResumedFromStop() {
  readSteadyClock();
  const bool resumed = resumePending_;
  resumePending_ = false;
  return resumed;
}

double RealTimeSource::stoppedSeconds() {
  readSteadyClock();
  return stopped_;
}

double RealTimeSource::monotonicSeconds() {
  return readSteadyClock();
}

}  // namespace rhythmate::host
