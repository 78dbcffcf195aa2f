// Load supervision: the idle passes between two hand-overs to the note queue measure the
// slack; when it stays too small, statistics, then a costly page, then tempo are shed.
#pragma once

#include <string>

#include "core/number_types.h"

namespace rhythmate {

struct Context;
struct EngineState;
struct IdleSleep;
struct LoadState;
struct RhythmModel;

enum class SuppressionReason { Processor, Manual, Tempo };

// On idle passes: a string collection when space runs low, then the run timer.
void idleWork(Context& ctx);
// How many idle passes an idle pass counts for, from what its wait took (at least one).
float idlePassesFor(const IdleSleep& sleep);
// The load check's judgement of one hand-over interval: the margin steps down after a slow
// interval (under three idle passes, or a negative queue count), up after one with more,
// and to 0 at exactly three; the first three beats of a run are never slow.
void stepLoadMargin(LoadState& load, const EngineState& engine, const RhythmModel& rhythm,
                    int queuedNotes);
// After each hand-over to the note queue: judges the spare passes and sheds work
// (statistics, a costly page, tempo) while the processor keeps falling behind.
void checkLoad(Context& ctx);
// Credits the load margin after work was shed or the tempo lowered by hand.
void reliefStep(Context& ctx);
// Switches the statistics display off, for the processor, by hand or above a tempo.
void suppressStatistics(Context& ctx, SuppressionReason reason);
// Switches the statistics display back on.
void resumeStatistics(Context& ctx);
// Per pass: what an expired error leads to (a new rhythm entry, the page name back).
void messageFollowUp(Context& ctx);
// "+": the statistics back on, with no tempo threshold.
void plusKey(Context& ctx);
// "-": the statistics off (held down: off at every tempo).
void minusKey(Context& ctx);
// After a tempo key: applies the tempo and calls off a pending return to the rhythm entry.
void afterKeypadTempo(Context& ctx);
// The tempo the processor kept up with: the measured tempo, wrapped round above 256 (0, not
// yet measured, gives 256), but at least 5 below the set tempo and never below 32.
int tempoForLoad(int tempo, Single actualTempo);
// Lowers the tempo for a processor that cannot keep up, or gives up below 37.
void lowerTempoForLoad(Context& ctx);
// Leaves a page too costly to draw for the Main page, with a message saying so.
void leaveSlowPage(Context& ctx);
// Warns that a string collection may delay a long rhythm's beats.
void warnCollection(Context& ctx);
// The last w characters of w−2 copies of character k, then n as " 7" or "-7": the tempo in
// the too-fast warning.
std::string padNumber(int n, int width, char fill);

}  // namespace rhythmate
