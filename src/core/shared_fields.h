// The field pictures that more than one page draws: the tempo and the one-beat colour.
#pragma once

namespace rhythmate {

struct Context;

// The tempo at the cursor: alert colours when clamped, contrast during an automatic change.
void printTempoField(Context& ctx);
// The colour of the one beat of a one-beat bar: inverse in every other bar.
void singleBeatStyle(Context& ctx);

}  // namespace rhythmate
