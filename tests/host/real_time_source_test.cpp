#include "host/real_time_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace rhythmate::host {
namespace {

// Runs with the time zone set to UTC and puts the old one back afterwards.
class UtcZone {
 public:
  UtcZone() {
    const char* old = std::getenv("TZ");
    hadZone_ = old != nullptr;
    if (hadZone_) old_ = old;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (hadZone_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string old_;
};

TEST(RealTimeSource, LocalTimeKeepsTheFractionOfTheSecond) {
  UtcZone utc;
  // 2026-12-23 23:59:59.75 UTC
  const LocalTime t = localTimeOf(1798070399, 750000000);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 23);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_DOUBLE_EQ(t.secondsSinceMidnight, 86399.75);

  const LocalTime midnight = localTimeOf(1798070400, 0);
  EXPECT_EQ(midnight.day, 24);
  EXPECT_DOUBLE_EQ(midnight.secondsSinceMidnight, 0.0);
}

double monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A reading lies between CLOCK_MONOTONIC read just before and just after it (a clock stuck
// at 0, or counting from another origin, does not), never goes back, and moves on across a
// short sleep. Only the order of readings is compared, never how long anything took.
TEST(RealTimeSource, TheSteadyClockNeverGoesBack) {
  RealTimeSource source;
  double last = source.monotonicSeconds();
  for (int i = 0; i < 1000; ++i) {
    const double before = monotonicNow();
    const double now = source.monotonicSeconds();
    const double after = monotonicNow();
    // A microsecond of slack for the nanosecond-to-double conversion of either reading.
    EXPECT_GE(now, before - 1e-6);
    EXPECT_LE(now, after + 1e-6);
    EXPECT_GE(now, last);
    last = now;
  }
  const double beforeSleep = source.monotonicSeconds();
  const timespec pause{0, 2000000};  // 2 ms
  nanosleep(&pause, nullptr);
  EXPECT_GT(source.monotonicSeconds(), beforeSleep);

  const LocalTime now = source.localTime();
  EXPECT_GE(now.secondsSinceMidnight, 0.0);
  EXPECT_LT(now.secondsSinceMidnight, 86400.0);
}

}  // namespace
}  // namespace rhythmate::host
