#include "platform/clock.h"

#include <cmath>
#include <cstdio>

#include "platform/civil_date.h"

namespace rhythmate {

float Clock::clockSeconds() {
  const LocalTime local = time_.localTime();
  const double steady = time_.monotonicSeconds() - time_.stoppedSeconds();
  const long today = daysFromCivil(local.year, local.month, local.day);
  if (!anchored_) {
    anchored_ = true;
    anchorSteady_ = steady;
    anchorSeconds_ = local.secondsSinceMidnight;
    latestDay_ = today;
  }
  // A date later than any reached before is one midnight, however many days the system
  // clock was stepped forward (a resume after a long suspend, a first synchronisation): the
  // seconds fall back by one day at a time, as a duration counted across midnight expects.
  // A date the clock was stepped back to is no midnight, nor is reaching again a date
  // already seen.
  if (today > latestDay_) {
    latestDay_ = today;
    ++midnightsPassed_;
  }
  const double seconds = anchorSeconds_ + (steady - anchorSteady_) -
                         static_cast<double>(midnightsPassed_) * kSecondsPerDay;
  const auto rounded = static_cast<float>(seconds);
  // The last moments before midnight can round up to a full day in single precision; they
  // stay just below it, so the clock falls back to 0 only when the date moves on too.
  if (seconds < kSecondsPerDay && rounded >= kSecondsPerDay) {
    return std::nextafter(kSecondsPerDay, 0.0f);
  }
  return rounded;
}

std::string Clock::dateText() {
  const LocalTime t = time_.localTime();
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return text;
}

std::string Clock::timeText() {
  const LocalTime t = time_.localTime();
  // Read at every pass on the Main page: two digits each without the formatted printing.
  const auto twoDigits = [](int value) { return value >= 0 && value <= 99; };
  if (twoDigits(t.hour) && twoDigits(t.minute) && twoDigits(t.second)) {
    std::string text = "00:00:00";
    const int parts[] = {t.hour, t.minute, t.second};
    for (std::size_t i = 0; i < 3; ++i) {
      text[3 * i] = static_cast<char>('0' + parts[i] / 10);
      text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    }
    return text;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

}  // namespace rhythmate
