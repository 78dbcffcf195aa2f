// The page in view, drawn when the state it shows was marked as changed.
#pragma once

namespace rhythmate {

struct Context;

// Brings the page in view up to a run made ready, when marked: the pendulum at rest on the
// Metronome page, the Blink page lit afresh (which announces the page); clears the mark.
void drawDueShownPage(Context& ctx);

}  // namespace rhythmate
