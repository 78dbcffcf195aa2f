// The run states and the bar timing: the note queue is fed one beat ahead, each beat's
// start and each bar start are detected, and SPACE steps Pause, Run, Finish, Reset, Cancel.
#pragma once

namespace rhythmate {

struct Context;
struct EngineState;

// Hands the note queue the next beat (or chunk of whole rests) once the queue has run empty.
void queueNext(Context& ctx);
// Queues the text of the next beat and notes the count at which it will have begun.
void queueBeat(Context& ctx);
// Before a new beat is queued: catches a bar start or a beat step the passes missed.
void checkLateSteps(Context& ctx);
// Arms the beat step and applies the per-beat or per-bar automatic tempo step.
void afterBeatQueued(Context& ctx);
// Marks the beat that has begun as current and flips the pendulum's side.
void beatStep(Context& ctx);
// Moves the queue on to the next beat, or to the next chunk of a long whole rest.
void advanceBeat(Context& ctx);
// Handles the start of a bar as beat 1 begins: measures the bar just ended, and takes a
// reset or a finish into effect.
void onBarStart(Context& ctx);
// The note queue's low-queue event: reads the clock and handles the bar start.
void lowQueueHandler(Context& ctx);
// SPACE: Pause and Cancel go to Run, Run to Finish, Finish to Reset, Reset to Cancel.
void stepRunState(Context& ctx);
// Stops the sound and the bar-start watch at once; marks "Cancelled" due on the Rhythm page.
void cancelRun(Context& ctx);
// Clears the pending bar start, finish, beat step and beat display.
void clearRunFlags(EngineState& engine);
// After each rhythm entry, before the first run: counters and tempo made ready, and the
// page in view marked due to show the run at rest.
void prepareRun(Context& ctx);
// Captions the run states with the trap mode after ESC Ctrl+P; marks the caption due.
void setTrapCaption(Context& ctx);
// Redraws the timer and bar time a stopped run shows (paused: measured; cancelled: nominal).
void refreshStatisticsForState(Context& ctx);
// Marks "Pause" due on the Rhythm page as a finish completes.
void showPauseStatus(Context& ctx);

}  // namespace rhythmate
