// Waits in tests always have a bound: a condition that never comes true fails the test at
// once, naming what it waited for, instead of looping on and growing without end.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>

namespace rhythmate::testing {

// Takes step() until done() holds, at most maxSteps times.
inline ::testing::AssertionResult stepUntil(std::string_view what, long maxSteps,
                                            const std::function<bool()>& done,
                                            const std::function<void()>& step) {
  for (long taken = 0; !done(); ++taken) {
    if (taken >= maxSteps) {
      return ::testing::AssertionFailure()
             << "gave up waiting for " << what << " after " << maxSteps << " steps";
    }
    step();
  }
  return ::testing::AssertionSuccess();
}

// Advances the simulated host's virtual clock by stepSeconds until done() holds, for at most
// limitSeconds. (Any host with advance(seconds) will do.)
template <typename Host>
::testing::AssertionResult advanceUntil(Host& sim, std::string_view what, double limitSeconds,
                                        double stepSeconds, const std::function<bool()>& done) {
  const long steps = static_cast<long>(std::ceil(limitSeconds / stepSeconds));
  ::testing::AssertionResult result =
      stepUntil(what, steps, done, [&] { sim.advance(stepSeconds); });
  if (!result) result << " (" << limitSeconds << " virtual s, no pass run)";
  return result;
}

}  // namespace rhythmate::testing
