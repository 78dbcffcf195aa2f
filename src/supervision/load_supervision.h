// Load supervision: the idle passes between two hand-overs to the note queue measure the
// slack; when it stays too small, statistics, then a costly page, then tempo are shed.
#pragma once

namespace rhythmate {

struct Context;
struct IdleSleep;

enum class SuppressionReason { Processor, Manual, Tempo };

// On idle passes: a string collection when space runs low, then the run timer.
void idleWork(Context& ctx);
// How many idle passes an idle pass counts for, from what its wait took (at least one).
float idlePassesFor(const IdleSleep& sleep);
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
// Lowers the tempo for a processor that cannot keep up, or gives up below 37.
void lowerTempoForLoad(Context& ctx);
// Leaves a page too costly to draw for the Main page, with a message saying so.
void leaveSlowPage(Context& ctx);
// Warns that a string collection may delay a long rhythm's beats.
void warnCollection(Context& ctx);

}  // namespace rhythmate
