// The accent switch: accents of beat 1 and of the beats written with a minus sign.
#pragma once

namespace rhythmate {

struct Context;

// The A key: accents on or off, from the next queued beat on; marks the accent field and,
// when the beat shown can carry an accent, the small pendulum of the Main page as due.
void toggleAccent(Context& ctx);

}  // namespace rhythmate
