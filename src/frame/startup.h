// Start-up: probing the console, the program-wide state, the start page, the text tables,
// the video type and the painting of the fixed pages.
#pragma once

namespace rhythmate {

struct Context;

// Runs start-up up to the hand-over to the rhythm entry.
void startUp(Context& ctx);

}  // namespace rhythmate
