#include "frame/main_loop.h"

#include <algorithm>

#include "beat_pages/beat_indicators.h"
#include "core/context.h"
#include "core/state_queries.h"
#include "engine/run_states.h"
#include "frame/command_keys.h"
#include "frame/due_fields.h"
#include "main_pages/main_page.h"
#include "supervision/bar_statistics.h"
#include "supervision/keyboard_guard.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {

// The beat work of a running pass: feed the queue, catch the beat and bar starts, show them.
void runBeatWork(Context& ctx) {
  EngineState& engine = ctx.engine;
  const PendingKey& pendingKey = ctx.frame.keys.pendingKey;
  MusicQueue& music = ctx.pc.music();
  Pc& pc = ctx.pc;

  if (!engine.finishPending) {
    int queued = music.queuedNotes();
    if (queued == 0) {
      queueNext(ctx);
      checkLoad(ctx);
    } else if (queued < 0) {
      checkLoad(ctx);
    }
  }
  pc.checkPoint();

  if (queueBehind(ctx)) {
    if (engine.barStartArmed) {
      onBarStart(ctx);
      ctx.stats.missedTimingAge = std::min(0, ctx.stats.missedTimingAge + 1);
    }
    if (engine.beatStepDue) beatStep(ctx);
  }
  pc.checkPoint();

  if (engine.finishPending ||
      (music.queuedNotes() > 0 && pendingKey.empty() && engine.beatDisplayDue)) {
    updateBeatIndicators(ctx);
    // Before the lateness is forgotten: the small pendulum's beat line shows it.
    drawDueFields(ctx);
    engine.beatStepLate = false;
  }
  pc.checkPoint();

  if (engine.panelRedrawDue) drawStatePanel(ctx);

  if (engine.finishPending ||
      (music.queuedNotes() > 0 && pendingKey.empty() && engine.barStarted)) {
    if (afterBarStart(ctx)) {
      // The pause status the finish marked, before the waits for the downbeat's clicks
      // take the screen.
      drawDueFields(ctx);
      cutFinalDownbeat(ctx);
    }
  }
  pc.checkPoint();

  if (pendingKey.empty() && music.queuedNotes() > 0 && !engine.beatDisplayDue && !barPending(ctx) &&
      !isIdle(ctx)) {
    idleWork(ctx);
    // Spare time: sleep until the next note begins, a key arrives or the screen changes;
    // the load supervision counts the milliseconds slept.
    ctx.load.idlePasses += idlePassesFor(pc.idleWait());
  }
}

}  // namespace

void mainLoopPass(Context& ctx) {
  Pc& pc = ctx.pc;
  messageFollowUp(ctx);
  guardKeyboard(ctx);
  handOverKey(ctx);
  refreshClockLines(ctx);
  pc.checkPoint();

  ctx.load.lastQueueCount = pc.music().queuedNotes();
  readClock(ctx);

  if (!isIdle(ctx)) {
    runBeatWork(ctx);
  } else if (ctx.frame.keys.pendingKey.empty()) {
    pc.idleWait();  // nothing plays: sleep until a key or the next visible change
  }

  if (!ctx.frame.keys.pendingKey.empty()) dispatchKey(ctx);
  pc.checkPoint();
  pc.endPass();
}

void runMainLoop(Context& ctx) {
  while (!ctx.frame.programEnded) mainLoopPass(ctx);
}

}  // namespace rhythmate
