// The clock of the emulated PC: seconds since local midnight and the date and time texts.
//
// The seconds are counted on the host's steady clock from the local time of the first
// reading, so a step of the system clock (a correction, a change of daylight-saving time)
// never moves a duration measured with them, nor does the time the whole program was stopped
// (job control). They fall back by a day, one day at a time, only when the local date
// reaches a day it had not reached before: a real midnight, or a step forward past one. The
// date and time texts follow the system clock as it is.
#pragma once

#include <string>

#include "platform/ports.h"

namespace rhythmate {

// The length of a day on the clock: a reading falls back to 0 at midnight.
inline constexpr float kSecondsPerDay = 86400.0f;

class Clock {
 public:
  explicit Clock(TimeSource& time) : time_(time) {}
  // Seconds since local midnight in single precision, at the full resolution of the host
  // clock; falls back by a day at each real midnight. After a step of the system clock the
  // value no longer tells the time of day and may run outside 0..86400: only its
  // differences count, and it never falls back by more than a day at once.
  float clockSeconds();
  std::string dateText();  // "MM-DD-YYYY"
  std::string timeText();  // "HH:MM:SS"

 private:
  TimeSource& time_;
  bool anchored_ = false;
  double anchorSteady_ = 0;   // steady seconds at the first reading, less the time stopped
  double anchorSeconds_ = 0;  // local seconds since midnight at the first reading
  long latestDay_ = 0;        // the latest local date reached, as a day number
  long midnightsPassed_ = 0;  // days the seconds have fallen back since the first reading
};

}  // namespace rhythmate
