// The picture of the bar for the message line: 40 full blocks in 80 half-character steps,
// with a half-character gap just before each beat.
#pragma once

#include <string>

namespace rhythmate {

struct Context;
struct RhythmModel;

// The 40 CP437 characters of the picture of the bar.
std::string rhythmGraphicOf(const RhythmModel& rhythm);
// Makes the picture standard line 1 and shows it on the message line at once.
void drawRhythmGraphic(Context& ctx);

}  // namespace rhythmate
