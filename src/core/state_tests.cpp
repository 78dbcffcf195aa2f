/*
 * Answers questions about the run, the note queue, the waiting key and the page from the shared
 * context, without changing its fields. Some tests build on others, so a change to isIdle also
 * reaches isIdleOrFinishing and queueBusyOrIdle. The two clock functions work in single-precision
 * seconds since midnight.
 */
#include "core/state_tests.h"

#include <algorithm>
#include <cmath>

#include "core/context.h"
#include "core/page_ids.h"
#include "platform/clock.h"

namespace rhythmate {

float clockSecondsSince(Context& ctx, float then) {
  const float now = ctx.pc.clock().clockSeconds();
  float elapsed = now - then;
  // The clock restarts at midnight: from 86390 to 5 is -86385, and adding 86400 gives 15 seconds.
  // One midnight is allowed for, not several.
  if (now < then) elapsed += kSecondsPerDay;
  return elapsed;
}

void wakeAfterClockSeconds(Context& ctx, double seconds) {
  const float now = ctx.pc.clock().clockSeconds();
  // The clock counts seconds since midnight in single precision: near the end of the day
  // it moves in steps of about 8 ms, and a change must not be looked for a step too soon.
  const double step = static_cast<double>(std::nextafter(now, 1e9f) - now);
  // A negative wait counts as zero, yet the step is still added.
  ctx.pc.dueIn(std::max(0.0, seconds) + step);
}

bool keyIn(const Context& ctx, std::string_view set) {
  const PendingKey& key = ctx.frame.keys.pendingKey;
  // An extended key has character 0 and never matches.
  return key.waiting && key.character != 0 && set.find(key.character) != std::string_view::npos;
}

bool isIdle(const Context& ctx) {
  return ctx.engine.runState == Pause || ctx.engine.runState == Cancel;
}

bool isIdleOrFinishing(const Context& ctx) {
  return isIdle(ctx) || ctx.engine.finishPending;
}

bool liveStatsOnMainPage(const Context& ctx) {
  return ctx.load.statsSuppression == 0 && ctx.frame.page.currentPage == kMainPage;
}

bool barPending(const Context& ctx) {
  return ctx.engine.finishPending || ctx.engine.barStarted;
}

bool queueBehind(const Context& ctx) {
  return ctx.pc.music().queuedNotes() < ctx.engine.queueThreshold || ctx.engine.chunkQueued > 0;
}

bool queueBusyOrIdle(const Context& ctx) {
  return ctx.pc.music().queuedNotes() > 0 || isIdle(ctx);
}

bool pageWithoutMessageLine(const Context& ctx) {
  int page = ctx.frame.page.currentPage;
  return page < 0 || page == kBlinkPage || page == kPlayPage;
}

bool beatIsAccented(const Context& ctx, int beat) {
  // Beat 1 needs no minus sign; with accents off, neither rule applies.
  return ctx.rhythm.accentsOn && (beat == 1 || ctx.rhythm.beatInterval[beat] < 0);
}

int clickLevel(const Context& ctx, int beat) {
  // Sound off outranks the accent, so every beat is silent.
  if (!ctx.engine.soundOn) return 1;
  return beatIsAccented(ctx, beat) ? 3 : 2;
}

}  // namespace rhythmate
