// The clock of the emulated PC: seconds since local midnight and the date and time texts.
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
  // clock; falls back to 0 at midnight.
  float clockSeconds();
  std::string dateText();  // "MM-DD-YYYY"
  std::string timeText();  // "HH:MM:SS"

 private:
  TimeSource& time_;
};

}  // namespace rhythmate
