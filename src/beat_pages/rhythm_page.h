// The Rhythm page while the bar plays: the lit beat, the beat number and the bar number.
#pragma once

namespace rhythmate {

struct Context;

// Lights the beat that has begun on the Rhythm page with its beat and bar numbers; per beat.
void updateRhythmPage(Context& ctx);
// Brings the Rhythm page up to the current beat before a page switch shows it.
void refreshRhythmPage(Context& ctx);
// Writes the run status text into the Rhythm page's head, whenever the run state changes.
void showStatus(Context& ctx);
// Draws each marked field of the Rhythm page's head, in a fixed order, and clears its mark.
void drawDueRhythmPageFields(Context& ctx);

}  // namespace rhythmate
