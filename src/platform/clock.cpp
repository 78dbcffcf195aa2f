#include "platform/clock.h"

#include <cmath>
#include <cstdio>

namespace rhythmate {

float Clock::clockSeconds() {
  const float seconds = static_cast<float>(time_.localTime().secondsSinceMidnight);
  // The last moments before midnight can round up to a full day in single precision; they
  // stay just below it, so the clock falls back to 0 only when the date moves on too.
  return seconds >= kSecondsPerDay ? std::nextafter(kSecondsPerDay, 0.0f) : seconds;
}

std::string Clock::dateText() {
  const LocalTime t = time_.localTime();
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return text;
}

std::string Clock::timeText() {
  const LocalTime t = time_.localTime();
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

}  // namespace rhythmate
