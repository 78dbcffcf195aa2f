// The key waiting for its command: taken from the keyboard buffer once per pass.
#pragma once

namespace rhythmate {

struct Context;

// Marks the waiting key as done, so no later step of the pass acts on it again.
void consumeKey(Context& ctx);

}  // namespace rhythmate
