// The main loop: one pass serves the housekeeping, the note queue and the beat engine, the
// pages and statistics, and finally the waiting key.
#pragma once

namespace rhythmate {

struct Context;

// One pass of the loop, in its fixed order.
void mainLoopPass(Context& ctx);
// Runs passes until the program ends (ESC then Q).
void runMainLoop(Context& ctx);

}  // namespace rhythmate
