// The rotation of standard lines on the message line.
#pragma once

namespace rhythmate {

struct Context;

// Shows the next line of the standard rotation; called once the message shown has expired.
void nextStandardMessage(Context& ctx);

}  // namespace rhythmate
