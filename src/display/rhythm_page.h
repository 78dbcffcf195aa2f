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
// Clears the old bar number in the head and labels the beat number field, as a run resets.
void showBeatLabel(Context& ctx);

}  // namespace rhythmate
