// Load supervision: the idle passes between two hand-overs to the note queue measure the
// slack; when it stays too small, statistics, then a costly page, then tempo are shed.
#pragma once

namespace rhythmate {

struct Context;
struct IdleSleep;

enum class SuppressionReason { Processor, Manual, Tempo };

void idleWork(Context& ctx);
// How many idle passes an idle pass counts for, from what its wait took (at least one).
float idlePassesFor(const IdleSleep& sleep);
void checkLoad(Context& ctx);
void reliefStep(Context& ctx);
void suppressStatistics(Context& ctx, SuppressionReason reason);
void resumeStatistics(Context& ctx);
void showStatsToggle(Context& ctx);
void showThreshold(Context& ctx);
void showFreeMemory(Context& ctx);
void messageFollowUp(Context& ctx);
void plusKey(Context& ctx);
void minusKey(Context& ctx);
void afterKeypadTempo(Context& ctx);
void lowerTempoForLoad(Context& ctx);
void leaveSlowPage(Context& ctx);
void warnCollection(Context& ctx);

}  // namespace rhythmate
