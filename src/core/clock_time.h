// Time on the PC clock, which counts seconds since midnight: how long since a reading, and
// the wake-up for something shown that changes by the clock.
#pragma once

namespace rhythmate {

struct Context;

// Seconds on the PC clock since the reading `then`, across a midnight in between.
float clockSecondsSince(Context& ctx, float then);
// Something shown changes once the PC clock has moved on by `seconds` from now: the next
// idle wait ends by then (one step of the single-precision clock later, so the change is
// seen when it wakes). Called by whatever draws by the clock.
void wakeAfterClockSeconds(Context& ctx, double seconds);

}  // namespace rhythmate
