// The accent switch: accents of beat 1 and of the beats written with a minus sign.
#pragma once

namespace rhythmate {

struct Context;

// The A key: accents on or off, from the next queued beat on.
void toggleAccent(Context& ctx);

}  // namespace rhythmate
