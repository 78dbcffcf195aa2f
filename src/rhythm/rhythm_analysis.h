// The analysis of a typed rhythm line into the rhythm model: items, the default bar, the
// repeat shorthand, the time-signature class, the per-beat tables and the beats' places on
// the Rhythm page (drawn by beat_pages/ once the entry is over); a line with an interval of 0
// is rejected with a message on row 25.
#pragma once

namespace rhythmate {

struct Context;

// Analyses ctx.rhythm.rhythmText. Sets rhythmAccepted when the line is accepted; leaves it
// unchanged when it is rejected.
void analyseRhythm(Context& ctx);

}  // namespace rhythmate
