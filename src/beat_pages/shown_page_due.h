// The page in view, drawn when the state it shows was marked as changed.
#pragma once

namespace rhythmate {

struct Context;

// Brings the page in view up to a run made ready, when marked: the pendulum at rest on the
// Metronome page, the Blink page lit afresh (which announces the page); clears the mark.
void drawDueShownPage(Context& ctx);
// Draws the Metronome and Blink page fields the beat and key work marked Now (the weight at
// the tempo's row, the Blink page's tempo) and clears the marks; at the check point that
// follows the marks.
void drawMarkedBeatPageFields(Context& ctx);

}  // namespace rhythmate
