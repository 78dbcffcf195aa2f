// Bar timing statistics: the clock reading at every bar start, the actual and average
// tempo, the run timer, the clock lines and the duration formatter.
#pragma once

namespace rhythmate {

struct Context;

void readClock(Context& ctx);
void startTiming(Context& ctx);
// Steps 1 and 2 of a bar start: barNumber and the measurement of the bar just ended.
void measureBar(Context& ctx);
void afterBarStart(Context& ctx);
void refreshClockLines(Context& ctx);
void showElapsed(Context& ctx);
void toggleFineUnits(Context& ctx);

}  // namespace rhythmate
