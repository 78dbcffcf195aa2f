// Questions about the program's state that several subsystems ask each pass: the run state,
// the note queue, the page in view, and how a beat sounds.
#pragma once

namespace rhythmate {

struct Context;

// No run goes on: paused or cancelled.
bool isIdle(const Context& ctx);
// Idle, or the run has just played its last bar.
bool isIdleOrFinishing(const Context& ctx);
// The statistics are on and the Main page, which shows them, is in view.
bool liveStatsOnMainPage(const Context& ctx);
// A bar start or the end of the run waits for its display work.
bool barPending(const Context& ctx);
// The note queue has fallen below the count noted at the last hand-over: a beat has begun.
bool queueBehind(const Context& ctx);
// Notes are waiting in the queue, or no run goes on: there is time for slower work.
bool queueBusyOrIdle(const Context& ctx);
// The page in view has no message line: the 'DOS', Blink and Play pages.
bool pageWithoutMessageLine(const Context& ctx);
// With accents on: beat 1 and every beat written with a minus sign. While a run counts in,
// the beats shown are the count-in's: its downbeat alone, as it sounds.
bool beatIsAccented(const Context& ctx, int beat);
// The click a beat of the rhythm sounds: 1 silent, 2 plain, 3 accented; when it is queued or
// listed.
int clickLevel(const Context& ctx, int beat);

}  // namespace rhythmate
