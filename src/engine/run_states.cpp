#include "engine/run_states.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/numeric_helpers.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "engine/auto_tempo.h"
#include "engine/bar_score.h"
#include "engine/tempo_control.h"
#include "platform/cp437.h"
#include "supervision/bar_statistics.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {

// The trace shows how long after a note start the program noticed the beat or the bar.
void traceEvent(Context& ctx, std::string_view name, int value) {
  ctx.pc.trace(name, std::to_string(value));
}

// At most this many further whole rests are queued at once, so the queue never overflows.
constexpr int kWholeRestsPerChunk = 10;

int extraWholeRests(const Context& ctx, int beat) {
  return ctx.rhythm.beatExtraWholeRests[beat];
}

// The whole-rest chunks that follow a beat with w further whole rests.
int chunksAfter(int w) {
  return (w + 9) / kWholeRestsPerChunk;
}

// The further whole rests of nextBeat, chunk restChunk, after their own tempo text.
void queueWholeRestChunk(Context& ctx) {
  EngineState& engine = ctx.engine;
  MusicQueue& music = ctx.pc.music();
  music.playMusic("T" + ctx.tempo.tempoText);
  const int rests = std::min(kWholeRestsPerChunk, extraWholeRests(ctx, engine.nextBeat) -
                                                      kWholeRestsPerChunk * engine.restChunk +
                                                      kWholeRestsPerChunk);
  for (int i = 0; i < rests; ++i) music.playMusic("P1");
  engine.queueThreshold = music.queuedNotes();
  advanceBeat(ctx);
}

// A bar of the count-in begins: queued on the run's grid like any bar, but its start is not
// watched for and it is not counted. The first note of the first begins at once.
void queueCountInBar(Context& ctx) {
  EngineState& engine = ctx.engine;
  const bool first = engine.countInLeft == engine.countInBars;
  engine.countInLeft -= 1;
  engine.countInQueued = true;
  queueBeat(ctx);
  if (first) engine.queueThreshold += 1;  // the beat counts as begun at once
  checkLateSteps(ctx);
  afterBeatQueued(ctx);
}

// The run's first bar has begun after its count-in: the timing starts from this bar start,
// and the bars are counted from it, as from the first bar of a run without a count-in.
void endCountIn(Context& ctx) {
  EngineState& engine = ctx.engine;
  engine.countingIn = false;
  engine.barStartArmed = false;
  ctx.pc.music().queueLowOff();
  startTiming(ctx.stats, ctx.load);
  engine.barNumber = engine.barsQueued;
  engine.barStarted = true;
  ctx.due.mainPage.countInPanel = true;
  traceEvent(ctx, "bar-start", static_cast<int>(engine.barNumber));
}

// Beat 1: a bar begins. Its start is caught by polling or by the low-queue handler, except
// in the first bar of a run, whose first note begins at once and starts the timing itself.
void queueFirstBeat(Context& ctx) {
  EngineState& engine = ctx.engine;
  MusicQueue& music = ctx.pc.music();
  if (engine.barsQueued > 1 && !barPending(ctx)) correctTempo(ctx);
  if (engine.countInLeft > 0) {
    queueCountInBar(ctx);
    return;
  }
  engine.countInQueued = false;
  queueBeat(ctx);
  // After a count-in the first bar's downbeat follows on the grid: its start is caught.
  const bool runStarts = engine.runState == Run && engine.barsQueued == 0 && !engine.countingIn;
  if (runStarts) {
    ctx.stats.clockNow = ctx.pc.clock().clockSeconds();
    startTiming(ctx.stats, ctx.load);
    engine.barNumber = 1;
    engine.barStarted = true;
    // The first note has not begun yet; one more makes the beat count as begun at once.
    engine.queueThreshold += 1;
  } else if (engine.trapMode) {
    music.queueLowHold();
    music.armQueueLow(engine.queueThreshold, [&ctx] { lowQueueHandler(ctx); });
  }
  checkLateSteps(ctx);
  engine.barsQueued += 1;
  afterBeatQueued(ctx);
  if (runStarts) return;
  if (!engine.trapMode) {
    engine.barStartArmed = true;
  } else if (queueBehind(ctx)) {
    // The downbeat began while the handler was being armed, perhaps before it: the fall it
    // waits for may be past, and a later beat would set it off. Take the bar start now.
    lowQueueHandler(ctx);
  } else {
    music.queueLowOn();
  }
}

// A new run with a count-in: its bars come first, and no bar of the run is counted yet.
void startCountIn(Context& ctx) {
  EngineState& engine = ctx.engine;
  engine.countInLeft = engine.countInBars;
  engine.countInQueued = false;
  engine.countingIn = engine.countInBars > 0;
  if (!engine.countingIn) return;
  engine.barNumber = 0;
  ctx.due.mainPage.countInPanel = true;
}

}  // namespace

void queueNext(Context& ctx) {
  EngineState& engine = ctx.engine;
  engine.chunkQueued = engine.restChunk;
  if (engine.restChunk > 0) {
    queueWholeRestChunk(ctx);
  } else if (engine.nextBeat > 1) {
    queueBeat(ctx);
    checkLateSteps(ctx);
    afterBeatQueued(ctx);
  } else {
    queueFirstBeat(ctx);
  }
}

void queueBeat(Context& ctx) {
  MusicQueue& music = ctx.pc.music();
  music.playMusic(beatText(ctx, ctx.engine.nextBeat));
  // The count at which the beat's first note has not yet begun: below it, the beat sounds.
  ctx.engine.queueThreshold = music.queuedNotes();
  // The trace shows how much of the previous beat's last note was left at the hand-over.
  traceEvent(ctx, "beat-queued", ctx.engine.nextBeat);
}

void checkLateSteps(Context& ctx) {
  EngineState& engine = ctx.engine;
  if (engine.barStartArmed) {
    // The last bar start was never caught: handle it now, with the latest clock reading.
    ctx.stats.missedTimingAge = kTimingJustMissed;
    requestMessage(ctx, kErrorTiming, cp437("  Missed timing moment of start of bar. "), 4,
                   kDuringLiveRun, kAlert);
    showMessage(ctx);
    onBarStart(ctx);
  }
  if (engine.beatStepDue) {
    ctx.load.loadMargin = streakDown(ctx.load.loadMargin);
    engine.beatStepLate = true;
    beatStep(ctx);
  }
}

void afterBeatQueued(Context& ctx) {
  EngineState& engine = ctx.engine;
  engine.beatStepDue = true;
  // The count-in keeps the run's tempo: an automatic change steps from the first bar on.
  if (!engine.countInQueued &&
      stepAutoChange(ctx.tempo, ctx.autoTempo, engine.nextBeat == ctx.rhythm.beatCount)) {
    applyTempo(ctx);
  }
  engine.beatQueued = engine.nextBeat;
  advanceBeat(ctx);
  if (ctx.load.statsSuppression > 0) {
    ctx.load.statsSuppression = std::min(9, ctx.load.statsSuppression + 1);
  }
}

void beatStep(Context& ctx) {
  EngineState& engine = ctx.engine;
  engine.currentBeat = engine.beatQueued;
  engine.pendulumRight = !engine.pendulumRight;
  engine.beatStepDue = false;
  engine.beatDisplayDue = true;
  traceEvent(ctx, "beat-step", engine.currentBeat);
}

void advanceBeat(Context& ctx) {
  EngineState& engine = ctx.engine;
  if (liveStatsOnMainPage(ctx)) {
    if (extraWholeRests(ctx, engine.nextBeat) > 0) {
      ctx.due.mainPageNow.restMarker = true;
    } else if (extraWholeRests(ctx, engine.currentBeat) > 0) {
      ctx.due.mainPageNow.restMarkerCleared = true;
    }
    drawMarkedFields(ctx);  // before the chunk count moves on
  }
  engine.restChunk += 1;
  if (engine.restChunk > chunksAfter(extraWholeRests(ctx, engine.nextBeat))) engine.restChunk = 0;
  if (engine.restChunk == 0) engine.nextBeat = engine.nextBeat % ctx.rhythm.beatCount + 1;
}

void onBarStart(Context& ctx) {
  EngineState& engine = ctx.engine;
  if (engine.countingIn) {
    endCountIn(ctx);
    return;
  }
  if (!measureBar(engine, ctx.stats, ctx.rhythm, ctx.tempo)) ctx.pc.beep();  // nothing to measure
  engine.barStartArmed = false;
  ctx.pc.music().queueLowOff();
  if (engine.runState == Reset) {
    engine.runState = Run;
    engine.panelRedrawDue = true;
    startTiming(ctx.stats, ctx.load);
    engine.barsQueued = 1;
    engine.barNumber = 1;
  }
  if (engine.runState == Finish) {
    engine.finishPending = true;
    engine.barNumber -= 1;  // the bar now beginning is the final downbeat, not a bar played
  } else {
    engine.barStarted = true;
  }
  traceEvent(ctx, "bar-start", static_cast<int>(engine.barNumber));
}

void lowQueueHandler(Context& ctx) {
  readClock(ctx);
  onBarStart(ctx);
}

void stepRunState(Context& ctx) {
  EngineState& engine = ctx.engine;
  // Pause and Cancel go to Run, Run to Finish, Finish to Reset, Reset to Cancel; during the
  // count-in, before any bar to finish, Run goes to Cancel.
  engine.runState =
      engine.countingIn ? Cancel : static_cast<RunState>((engine.runState - 1) % 4 + 2);
  // The run's first beat is shown when it is heard: nothing of it before the sound can play.
  if (engine.runState == Run) ctx.pc.awaitSound();
  ctx.due.mainPageNow.statePanel = true;
  if (engine.runState == Run) {
    engine.barsQueued = 0;
    engine.pendulumRight = true;
    ctx.due.mainPageNow.timerLabel = true;
  }
  drawMarkedFields(ctx);
  if (engine.runState == Run) {
    ctx.stats.actualTempo = 0;
    if (ctx.tempo.tempo >= ctx.load.statsThreshold) {
      suppressStatistics(ctx, SuppressionReason::Tempo);
    }
    engine.barStartArmed = false;
    engine.restChunk = 0;
    engine.nextBeat = 1;
    ctx.stats.missedTimingAge = 0;
    engine.beatStepLate = false;
    ctx.due.mainPageNow.mainTempo = true;
    drawMarkedFields(ctx);
    ctx.due.rhythmPage.beatLabel = true;
    startCountIn(ctx);
  } else if (engine.runState == Cancel) {
    cancelRun(ctx);
  }
}

void cancelRun(Context& ctx) {
  ctx.pc.music().queueLowOff();
  ctx.pc.music().stopSound();
  clearRunFlags(ctx.engine);
  ctx.due.mainPageNow.restMarkerCleared = true;
  drawMarkedFields(ctx);
  ctx.engine.statusText = "Cancelled";
  ctx.due.rhythmPage.statusText = true;
}

void clearRunFlags(EngineState& engine) {
  engine.barStarted = false;
  engine.finishPending = false;
  engine.beatStepDue = false;
  engine.beatDisplayDue = false;
  engine.countInLeft = 0;
  engine.countInQueued = false;
  engine.countingIn = false;
}

void prepareRun(Context& ctx) {
  EngineState& engine = ctx.engine;
  clearRunFlags(ctx.engine);
  engine.barsQueued = 0;
  engine.barNumber = 0;
  ctx.load.idlePasses = 0;
  engine.nextBeat = 1;
  engine.currentBeat = 1;
  ctx.rhythmPage.highlightedBeat = 0;
  resumeStatistics(ctx);
  ctx.frame.keys.quitPending = false;
  resetTempoControl(ctx);
  ctx.guard.collectedKey.clear();
  ctx.guard.collecting = true;
  applyTempo(ctx);
  ctx.due.shownPage.runPrepared = true;
}

void setTrapCaption(Context& ctx) {
  EngineState& engine = ctx.engine;
  const std::string caption = engine.trapMode ? "PlayTrap" : std::string(8, ' ');
  for (int state : {Pause, Run, Cancel}) engine.runStateTable[state].caption = caption;
  if (engine.runState == Pause || engine.runState == Run || engine.runState == Cancel) {
    ctx.due.mainPage.stateCaption = true;
  }
}

void refreshStatisticsForState(Context& ctx) {
  if (ctx.engine.runState == Pause && ctx.engine.barNumber > 0) {
    ctx.due.mainPageNow.timerAndBarTime = true;
  } else if (ctx.engine.runState == Cancel) {
    ctx.due.mainPageNow.nominalBarTime = true;
  }
  drawMarkedFields(ctx);
}

void showPauseStatus(Context& ctx) {
  ctx.engine.statusText = "  Pause  ";
  ctx.due.rhythmPage.statusText = true;
}

}  // namespace rhythmate
