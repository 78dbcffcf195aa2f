#include "platform/clock.h"

#include <gtest/gtest.h>

#include "host/sim/simulated_host.h"

namespace rhythmate {
namespace {

using host::SimulatedHost;

TEST(Clock, SecondsSinceMidnightAtTheHostClocksResolution) {
  SimulatedHost sim;  // 12:00
  Clock clock(*sim.ports().time);
  EXPECT_FLOAT_EQ(clock.clockSeconds(), 43200.0f);
  sim.advance(0.01);  // far finer than the old 55 ms tick
  EXPECT_NEAR(clock.clockSeconds(), 43200.01f, 0.004f);
  EXPECT_GT(clock.clockSeconds(), 43200.0f);
}

TEST(Clock, FallsBackToZeroAtMidnightAndTheDateMovesOn) {
  SimulatedHost sim(48000, LocalTime{86399.0, 2028, 2, 28, 23, 59, 59});
  Clock clock(*sim.ports().time);
  EXPECT_EQ(clock.dateText(), "02-28-2028");
  EXPECT_EQ(clock.timeText(), "23:59:59");
  sim.advance(1.5);
  EXPECT_NEAR(clock.clockSeconds(), 0.5f, 1e-4f);
  EXPECT_EQ(clock.dateText(), "02-29-2028");
  EXPECT_EQ(clock.timeText(), "00:00:00");
}

// Steps of the system clock move the texts but never the seconds between two readings; a
// date reached again after a step back is no second midnight.
TEST(Clock, StepsOfTheSystemClockMoveNoDuration) {
  SimulatedHost sim(48000, LocalTime{86340.0, 2026, 12, 23, 23, 59, 0});
  Clock clock(*sim.ports().time);
  float before = clock.clockSeconds();
  const struct {
    double step, advance;
    const char* date;
    const char* time;
  } steps[] = {
      {-120, 10, "12-23-2026", "23:57:10"},   // back two minutes
      {3600, 10, "12-24-2026", "00:57:20"},   // forward past midnight: a midnight
      {-3600, 10, "12-23-2026", "23:57:30"},  // back past midnight again
      {0, 200, "12-24-2026", "00:00:50"},     // the same midnight reached again
      // Forward by days (a resume after a long suspend): one midnight each, as the
      // program counts only one day across a midnight.
      {86400, 10, "12-25-2026", "00:01:00"},
      {2 * 86400, 10, "12-27-2026", "00:01:10"},
      {40 * 86400, 10, "02-05-2027", "00:01:20"},
      {0, 86390, "02-06-2027", "00:01:10"},         // and a real midnight after them
      {-30 * 86400, 10, "01-07-2027", "00:01:20"},  // back a month: no midnight
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.time);
    sim.stepWallClock(s.step);
    sim.advance(s.advance);
    const float after = clock.clockSeconds();
    float elapsed = after - before;
    if (after < before) elapsed += 86400.0f;  // as the program counts across midnight
    EXPECT_NEAR(elapsed, s.advance, 0.02);
    EXPECT_EQ(clock.dateText(), s.date);
    EXPECT_EQ(clock.timeText(), s.time);
    before = after;
  }
}

class FixedTime : public TimeSource {
 public:
  explicit FixedTime(LocalTime t) : t_(t) {}
  LocalTime localTime() override { return t_; }
  double monotonicSeconds() override { return 0; }

 private:
  LocalTime t_;
};

TEST(Clock, TextsAndSecondsFromOneReading) {
  const struct {
    LocalTime time;
    float seconds;
    const char* date;
    const char* clockText;
  } cases[] = {
      {{0.0, 2026, 1, 2, 0, 0, 0}, 0.0f, "01-02-2026", "00:00:00"},
      {{3723.25, 1999, 12, 31, 1, 2, 3}, 3723.25f, "12-31-1999", "01:02:03"},
      {{45296.0, 2026, 12, 23, 12, 34, 56}, 45296.0f, "12-23-2026", "12:34:56"},
      // So close to midnight that single precision would round it to a whole day: still
      // the day before, like the date.
      {{86399.999, 2026, 12, 23, 23, 59, 59}, 86399.992f, "12-23-2026", "23:59:59"},
      {{86399.5, 2026, 12, 23, 23, 59, 59}, 86399.5f, "12-23-2026", "23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clockText);
    FixedTime time(c.time);
    Clock clock(time);
    EXPECT_FLOAT_EQ(clock.clockSeconds(), c.seconds);
    EXPECT_EQ(clock.dateText(), c.date);
    EXPECT_EQ(clock.timeText(), c.clockText);
  }
}

}  // namespace
}  // namespace rhythmate
