// The Rhythm page (video page 2) for a new rhythm: the skeleton with its head and hints,
// every beat's number and length in line groups of two rows where the analysis placed them,
// and the closing rule.
#pragma once

namespace rhythmate {

struct Context;

// Clears video page 2 and draws the head, the labels and the hint lines.
void drawRhythmPage(Context& ctx);
// The whole page for the rhythm analysed last: the skeleton, every placed beat's number and
// length, the rules between the line groups and, for an accepted line, the closing rule.
void drawRhythmLayout(Context& ctx);

}  // namespace rhythmate
