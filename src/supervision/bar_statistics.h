// Bar timing statistics: the clock reading at every bar start, the actual and average
// tempo, the run timer, the clock lines and the duration formatter.
#pragma once

namespace rhythmate {

struct BarStatistics;
struct Context;
struct EngineState;
struct LoadState;
struct RhythmModel;
struct TempoState;

// Takes one clock reading for the pass, moving the run start back a day at midnight.
void readClock(Context& ctx);
// Starts timing a run from the latest clock reading, when its first bar is queued.
void startTiming(BarStatistics& stats, LoadState& load);
// Steps 1 and 2 of a bar start: barNumber from the bars queued, and the measurement of the
// bar just ended from the pass's clock reading. False at the first bar start of a run, which
// has no completed bar to measure.
[[nodiscard]] bool measureBar(EngineState& engine, BarStatistics& stats, const RhythmModel& rhythm,
                              const TempoState& tempo);
// The display work after a bar start: statistics, bar number, and the end of a finish; true
// when a finish has just completed, and its final downbeat is then to be cut.
bool afterBarStart(Context& ctx);
// Lets the four click notes of the final downbeat begin, then cuts the rest of that beat.
void cutFinalDownbeat(Context& ctx);
// Per pass: the date and time lines, the activity indicator and the message rotation.
void refreshClockLines(Context& ctx);
// The run timer and the activity indicator, on idle passes while the statistics show.
void showElapsed(Context& ctx);
// ESC Ctrl+U: redraws the bar times in the other time unit.
void toggleFineUnits(Context& ctx);

}  // namespace rhythmate
