// The run states and the bar timing: the note queue is fed one beat ahead, each beat's
// start and each bar start are detected, and SPACE steps Pause, Run, Finish, Reset, Cancel.
#pragma once

namespace rhythmate {

struct Context;

void queueNext(Context& ctx);
void queueBeat(Context& ctx);
void checkLateSteps(Context& ctx);
void afterBeatQueued(Context& ctx);
void beatStep(Context& ctx);
void advanceBeat(Context& ctx);
void onBarStart(Context& ctx);
void lowQueueHandler(Context& ctx);
void stepRunState(Context& ctx);
void cancelRun(Context& ctx);
void clearRunFlags(Context& ctx);
void prepareRun(Context& ctx);
void setTrapCaption(Context& ctx);
void refreshStatisticsForState(Context& ctx);
void showPauseStatus(Context& ctx);
void showStatus(Context& ctx);

}  // namespace rhythmate
