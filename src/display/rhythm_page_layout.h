// The Rhythm page (video page 2) as the analysis builds it: the skeleton with its head and
// hints, every beat's number and length in line groups of two rows, and the closing rule.
#pragma once

namespace rhythmate {

struct Context;

// Clears video page 2 and draws the head, the labels and the hint lines.
void drawRhythmPage(Context& ctx);
// Places beat i behind the previous one, starting a new line group when its label would
// pass column 40; once the seventh group is full the page is full (layoutGroup 0).
void layoutRhythmBeat(Context& ctx, int beat);
// The double rule below the last line group.
void closeRhythmLayout(Context& ctx);

}  // namespace rhythmate
