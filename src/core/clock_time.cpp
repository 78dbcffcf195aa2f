#include "core/clock_time.h"

#include <algorithm>
#include <cmath>

#include "core/context.h"
#include "platform/clock.h"

namespace rhythmate {

float clockSecondsSince(Context& ctx, float then) {
  const float now = ctx.pc.clock().clockSeconds();
  float elapsed = now - then;
  if (now < then) elapsed += kSecondsPerDay;
  return elapsed;
}

void wakeAfterClockSeconds(Context& ctx, double seconds) {
  const float now = ctx.pc.clock().clockSeconds();
  // The clock counts seconds since midnight in single precision: near the end of the day
  // it moves in steps of about 8 ms, and a change must not be looked for a step too soon.
  const double step = static_cast<double>(std::nextafter(now, 1e9f) - now);
  ctx.pc.dueIn(std::max(0.0, seconds) + step);
}

}  // namespace rhythmate
