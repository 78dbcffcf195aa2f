/*
 * Answers yes-or-no questions, and gives the click level, from the run, load, page and rhythm
 * state without changing it, so callers may ask in any order.
 */
#include "core/state_queries.h"

#include "core/context.h"
#include "core/page_ids.h"

namespace rhythmate {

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
  // A chunk count above 0 answers yes even with the queue full.
  return ctx.pc.music().queuedNotes() < ctx.engine.queueThreshold || ctx.engine.chunkQueued > 0;
}

bool queueBusyOrIdle(const Context& ctx) {
  return ctx.pc.music().queuedNotes() > 0 || isIdle(ctx);
}

bool pageWithoutMessageLine(const Context& ctx) {
  int page = ctx.frame.page.currentPage;
  return page < 0 || page == kBlinkPage || page == kPlayPage;
}

namespace {

bool rhythmAccents(const Context& ctx, int beat) {
  // The sign of the interval is the accent mark; beat 1 needs none.
  return ctx.rhythm.accentsOn && (beat == 1 || ctx.rhythm.beatInterval[beat] < 0);
}

}  // namespace

bool beatIsAccented(const Context& ctx, int beat) {
  if (ctx.engine.countingIn) return beat == 1;
  return rhythmAccents(ctx, beat);
}

int clickLevel(const Context& ctx, int beat) {
  if (!ctx.engine.soundOn) return 1;
  // Asks rhythmAccents directly, so a count-in leaves the level unchanged.
  return rhythmAccents(ctx, beat) ? 3 : 2;
}

}  // namespace rhythmate
