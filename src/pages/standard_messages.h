// The rotation of standard lines on the message line.
#pragma once

namespace rhythmate {

struct Context;

void nextStandardMessage(Context& ctx);

}  // namespace rhythmate
