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

TEST(RealTimeSource, TheSteadyClockNeverGoesBack) {
  RealTimeSource source;
  double last = source.monotonicSeconds();
  for (int i = 0; i < 1000; ++i) {
    const double now = source.monotonicSeconds();
    EXPECT_GE(now, last);
    last = now;
  }
  const LocalTime now = source.localTime();
  EXPECT_GE(now.secondsSinceMidnight, 0.0);
  EXPECT_LT(now.secondsSinceMidnight, 86400.0);
}

}  // namespace
}  // namespace rhythmate::host
