// Painting the three pendulum pictures of the Metronome page: the rod leaning left
// (video page 5), upright (6) and leaning right (7), each with its sliding weight.
#pragma once

namespace rhythmate {

struct Context;

// Paints the Left or the Right page, whichever is the active page.
void drawSidePendulumPage(Context& ctx);
// Rod rows first..last of the active side page, then the weight at weightRow.
void drawSideRod(Context& ctx, int first, int last);
// Draws one rod row of the middle pendulum page (erasing a weight that was there).
void drawMiddleRodRow(Context& ctx, int rodRow);
// Draws the weight at its row on the middle pendulum page and notes where it is drawn.
void drawMiddleWeight(Context& ctx);

}  // namespace rhythmate
