// The per-beat indicators: the Metronome page's page flipping and weight, the Blink page,
// the Rhythm page, and the Main page's small pendulum.
#pragma once

namespace rhythmate {

struct Context;

// Shows the beat that has just begun on the page in view (the pendulum, the Blink page, the
// Rhythm page) and marks the Main page's small pendulum as due; called by the pass once a
// beat began.
void updateBeatIndicators(Context& ctx);
// Lights the Blink page for the beat that has begun, accented beats in their own colour.
void updateBlinkPage(Context& ctx);
// The bar and beat counters of the Blink page (alert colours for a late beat).
void showBlinkCounters(Context& ctx);
// The tempo field of the Blink page, whenever the tempo changes while it is shown.
void showBlinkTempo(Context& ctx);
// Swings the pendulum to the side of the beat that has begun (one video page per side).
void updateMetronomePage(Context& ctx);
// Brings the pendulum position of the run state into view: middle while idle or finishing,
// else the side of the last beat.
void selectPendulumPage(Context& ctx);
// Moves the pendulum's weight to the row of the tempo, when the tempo changes on the page.
void updatePendulumWeight(Context& ctx);
// Redraws the weight on the middle pendulum page when its row has changed.
void moveMiddleWeight(Context& ctx);
// The tempo field at the foot of one pendulum video page; the caller returns to page 0.
void showPageTempo(Context& ctx, int videoPage);

}  // namespace rhythmate
