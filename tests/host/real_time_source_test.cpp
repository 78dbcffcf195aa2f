#include "host/real_time_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace rhythmate::host {
namespace {

// Runs with the time zone set (UTC unless named) and puts the old one back afterwards.
class UtcZone {
 public:
  explicit UtcZone(const char* zone = "UTC") {
    const char* old = std::getenv("TZ");
    hadZone_ = old != nullptr;
    if (hadZone_) old_ = old;
    setenv("TZ", zone, 1);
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

// The cache gives what the conversion of each instant gives, to the last bit: within a
// second, at the next one, across midnight and a change to summer time, and when the system
// clock is stepped back into a second it had left.
TEST(RealTimeSource, CachedLocalTimeIsTheLocalTimeOfEachInstant) {
  UtcZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Instant {
    long long seconds;
    long nanoseconds;
  };
  // clang-format off
  const Instant instants[] = {
      {1798066799, 100000000},  // 23:59:59.1 local
      {1798066799, 999999999},  // the same second
      {1798066800, 0},          // midnight: the next day
      {1798066800, 500000000},
      {1798066799, 250000000},  // stepped back over midnight
      {1798066799, 250000000},  // read again
      {1774745999, 900000000},  // 01:59:59.9, the last moment of winter time
      {1774746000, 0},          // 03:00:00 summer time
      {1774746001, 1},
  };
  // clang-format on
  LocalTimeCache cache;
  for (const Instant& i : instants) {
    const LocalTime want = localTimeOf(i.seconds, i.nanoseconds);
    const LocalTime got = cache.at(i.seconds, i.nanoseconds);
    const auto label = std::to_string(i.seconds) + "." + std::to_string(i.nanoseconds);
    EXPECT_EQ(got.year, want.year) << label;
    EXPECT_EQ(got.month, want.month) << label;
    EXPECT_EQ(got.day, want.day) << label;
    EXPECT_EQ(got.hour, want.hour) << label;
    EXPECT_EQ(got.minute, want.minute) << label;
    EXPECT_EQ(got.second, want.second) << label;
    EXPECT_EQ(got.secondsSinceMidnight, want.secondsSinceMidnight) << label;
  }
  const LocalTime summer = cache.at(1774746000, 0);
  EXPECT_EQ(summer.hour, 3);
  EXPECT_EQ(cache.at(1798066800, 0).day, 24);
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
