// The Rhythm page while the bar plays: the lit beat, the beat number and the bar number,
// and the two colour rules other pages share.
#pragma once

namespace rhythmate {

struct Context;

void updateRhythmPage(Context& ctx);
void refreshRhythmPage(Context& ctx);
void printTempoField(Context& ctx);
void singleBeatStyle(Context& ctx);

}  // namespace rhythmate
