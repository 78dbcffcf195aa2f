// Bounded waits for a whole program session: main-loop passes until a condition holds, failing
// with what was awaited once the bound is spent.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>

#include "frame/main_loop.h"
#include "support/bounded_wait.h"
#include "support/session.h"

namespace rhythmate::testing {

// Main-loop passes in slices of stepSeconds until done() holds after a slice, for at most
// limitSeconds of virtual time; the program ending first fails too.
inline ::testing::AssertionResult runUntilHolds(Session& s, std::string_view what,
                                                double limitSeconds,
                                                const std::function<bool()>& done,
                                                double stepSeconds = 0.01) {
  const long steps = static_cast<long>(std::ceil(limitSeconds / stepSeconds));
  ::testing::AssertionResult result = stepUntil(what, steps, done, [&] {
    if (!s.ctx.frame.programEnded) s.runFor(stepSeconds);
  });
  if (!result) {
    result << " (" << limitSeconds << " virtual s)";
    if (s.ctx.frame.programEnded) result << "; the program had ended";
  }
  return result;
}

// Single main-loop passes until done() holds, at most maxPasses of them: for a check that
// must see the very pass in which something happens.
inline ::testing::AssertionResult passUntilHolds(Session& s, std::string_view what, long maxPasses,
                                                 const std::function<bool()>& done) {
  return stepUntil(what, maxPasses, done, [&] { mainLoopPass(s.ctx); });
}

}  // namespace rhythmate::testing
