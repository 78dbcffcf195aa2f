// The whole program stopped by job control in the middle of a run, then continued: the run
// goes on from where it was, beat by beat, without catching up the stopped time; the stop
// is not taken for a slow processor and counts in no duration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.h"

namespace rhythmate::testing {
namespace {

// Virtual seconds of every beat step in the trace.
std::vector<double> beatSteps(const Session& s) {
  std::vector<double> steps;
  for (const std::string& line : s.sim.traceLines()) {
    const auto tab = line.find('\t');
    if (line.compare(tab + 1, 10, "beat-step\t") == 0) {
      steps.push_back(std::strtod(line.c_str(), nullptr) * 1e-6);
    }
  }
  return steps;
}

TEST(StopAndContinue, TheRunResumesBeatByBeat) {
  for (const double stopped : {0.3, 5.0, 60.0}) {
    SCOPED_TRACE(stopped);
    Session s;
    s.enter("4 4 4 4");  // 120 beats a minute: a beat every 0.5 s
    s.runFor(0.2);
    s.tap(' ', 0);
    const double started = s.sim.now();
    s.runFor(10.2);
    const float barsBefore = s.ctx.engine.barNumber;
    const double stoppedAt = s.sim.now();
    s.sim.stopProgram(stopped);
    const double continuedAt = s.sim.now();
    s.runFor(12.0);

    const std::vector<double> steps = beatSteps(s);
    int after = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
      if (steps[i] < continuedAt) continue;
      ++after;
      if (steps[i - 1] < stoppedAt) continue;  // the gap of the stop itself
      EXPECT_NEAR(steps[i] - steps[i - 1], 0.5, 0.01) << "beat step at " << steps[i];
    }
    // Twelve seconds of beats after the stop, give or take the beat that was sounding.
    EXPECT_NEAR(after, 24, 1);
    EXPECT_NEAR(s.ctx.engine.barNumber - barsBefore, 6, 1);
    EXPECT_EQ(s.ctx.load.statsSuppression, 0) << "statistics switched off";
    EXPECT_GE(s.ctx.load.loadMargin, 0);
    EXPECT_EQ(s.textAt(0, 19, 23, 18), "-Actual : 120.00  ");
    // The stopped time is no part of the run: the average and the run timer leave it out.
    EXPECT_EQ(s.textAt(0, 20, 23, 18), "-Average: 120.00  ");
    EXPECT_NEAR(s.ctx.stats.clockNow - s.ctx.stats.runStart, s.sim.now() - started - stopped, 0.1);
  }
}

}  // namespace
}  // namespace rhythmate::testing
