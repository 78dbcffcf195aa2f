// Bar timing statistics. Every bar start is timed from the clock (seconds since midnight);
// the statistics box on the Main page shows the bar count, the actual and average tempo,
// the time per bar, the run timer, the time of day and the date. Only the drawing depends
// on the statistics being live; the measurement is always taken.
#include "supervision/bar_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/clock_time.h"
#include "core/context.h"
#include "core/message_line.h"
#include "core/number_types.h"
#include "core/numeric_helpers.h"
#include "core/screen.h"
#include "core/standard_messages.h"
#include "core/state_queries.h"
#include "engine/run_states.h"
#include "engine/tempo_control.h"
#include "platform/clock.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {

// The run timer's fine digits move faster than anyone reads them: they are drawn on the
// clock's eighths of a second, the steps of the activity indicator, so the two share every
// wake-up and terminal write and the timer reads true at each redraw.
constexpr double kFineTimerSteps = 8.0;
constexpr double kFineDigitsUntil = 3600.0;

// The clock reading of the fine timer's next redraw after `now`.
double fineTimerStepAfter(double now) {
  return (std::floor(now * kFineTimerSteps) + 1.0) / kFineTimerSteps;
}

// Seconds until the run timer, now showing `t`, shows something else (formatDuration's
// templates: tenths of milliseconds, hundredths, whole seconds, whole minutes).
double timerChangeIn(double t) {
  if (t < kFineDigitsUntil) return 1.0 / kFineTimerSteps;
  if (t + 0.5 < kSecondsPerDay) return std::floor(t + 0.5) + 0.5 - t;
  return (std::floor(t / 60.0 + 0.5) + 0.5) * 60.0 - t;
}

// Seconds until the activity indicator's phase (1/8 s) moves on.
double indicatorChangeIn(double now) {
  return (std::floor(now * 8.0) + 1.0) / 8.0 - now;
}

// The activity indicator in the top-left corner: a phase that moves every 1/8 s.
// elements is the first of the four spinner characters (1 running, 5 stopped).
void drawIndicator(Context& ctx, int firstElement, int& lastDrawn) {
  const double now = ctx.stats.clockNow;
  const double fraction = now + 0.5 - roundHalfAway(now);
  const int phase = static_cast<int>(realMod(std::floor(fraction * 8.0), 4.0)) + 1;
  if (phase == lastDrawn) return;
  lastDrawn = phase;
  at(ctx, 1, 1);
  printCodes(ctx, ctx.stats.spinnerChars[firstElement + phase - 1]);
}

}  // namespace

void readClock(Context& ctx) {
  BarStatistics& stats = ctx.stats;
  stats.clockNow = ctx.pc.clock().clockSeconds();
  if (stats.clockNow < stats.clockBefore) {
    // Midnight: keep the run's elapsed time continuous by moving its start back a day.
    stats.dateRedrawNeeded = true;
    if (!isIdle(ctx)) stats.runStart -= kSecondsPerDay;
  }
  stats.clockBefore = stats.clockNow;
}

void startTiming(BarStatistics& stats, LoadState& load) {
  // A fresh reading already past midnight would hide that midnight from readClock: the
  // date line must still change. The run starts after it, so its start needs no shift.
  if (stats.clockNow < stats.clockBefore) stats.dateRedrawNeeded = true;
  stats.runStart = stats.clockNow;
  stats.clockBefore = stats.clockNow;
  stats.elapsedAtBarStart = 0;
  stats.timerRedrawAt = 0;
  load.loadMargin = 0;
}

bool measureBar(EngineState& engine, BarStatistics& stats, const RhythmModel& rhythm,
                const TempoState& tempo) {
  engine.barNumber = engine.barsQueued;
  if (engine.barNumber == 1) return false;
  const double barLength = rhythm.barLength;
  const double setTempo = tempo.tempo;
  // The differences are taken in single precision, as the clock readings are stored; the
  // tempi are worked out wide and stored single again.
  stats.lastBarSeconds = stats.clockNow - stats.runStart - stats.elapsedAtBarStart;
  // Two bar starts within one clock reading: take the set tempo rather than divide by zero.
  stats.actualTempo = stats.lastBarSeconds != 0
                          ? static_cast<Single>(240.0 / (16.0 * stats.lastBarSeconds) * barLength)
                          : static_cast<Single>(setTempo);
  stats.elapsedAtBarStart += stats.lastBarSeconds;
  stats.averageTempo = stats.elapsedAtBarStart != 0
                           ? static_cast<Single>((240.0 * engine.barNumber - 240.0) /
                                                 (16.0 * stats.elapsedAtBarStart) * barLength)
                           : static_cast<Single>(setTempo);
  return true;
}

bool afterBarStart(Context& ctx) {
  EngineState& engine = ctx.engine;
  if (ctx.tempo.tempoClamped) {
    ctx.tempo.tempoClamped = false;
    refreshTempoDisplays(ctx);
  }
  MainPageNow& due = ctx.due.mainPageNow;
  if (liveStatsOnMainPage(ctx) || engine.finishPending) due.statistics = true;
  if (ctx.load.statsSuppression > 0 && engine.finishPending && !isIdle(ctx) &&
      ctx.autoTempo.correctionOn) {
    due.correction = true;
  }
  drawMarkedFields(ctx);
  // The bar number and count are drawn at the cursor, at the head of the statistics box.
  at(ctx, 16, kStatsLabelColumn);
  if (engine.barStarted) {
    engine.barStarted = false;
    if (liveStatsOnMainPage(ctx)) {
      due.barNumber = true;
      drawMarkedFields(ctx);
    }
    return false;
  }

  // The finish is completed while its final downbeat sounds.
  engine.finishPending = false;
  due.barCount = true;
  drawMarkedFields(ctx);
  engine.runState = Pause;
  due.statePanel = true;
  due.restMarkerCleared = true;  // in the normal colours the panel leaves
  showPauseStatus(ctx);
  due.freeMemory = true;
  drawMarkedFields(ctx);
  return true;
}

void cutFinalDownbeat(Context& ctx) {
  MusicQueue& music = ctx.pc.music();
  while (music.queuedNotes() > 0 && music.queuedNotes() >= ctx.engine.queueThreshold - 4) {
    ctx.pc.idleWait();
  }
  music.stopSound();
}

void refreshClockLines(Context& ctx) {
  BarStatistics& stats = ctx.stats;
  Clock& clock = ctx.pc.clock();

  if (stats.dateRedrawNeeded && stats.dateLineSuppression == 0 && queueBusyOrIdle(ctx)) {
    ctx.due.mainPageNow.dateLine = true;
    drawMarkedFields(ctx);
    stats.dateRedrawNeeded = false;
  }
  if (!ctx.frame.keys.pendingKey.empty()) return;
  const int queued = ctx.pc.music().queuedNotes();
  if (!((ctx.load.statsSuppression == 0 && queued > 0) || isIdle(ctx))) return;
  if (pageWithoutMessageLine(ctx)) return;
  if (queueBusyOrIdle(ctx)) {
    if (expiryTest(ctx)) nextStandardMessage(ctx);
  }
  if (ctx.frame.page.currentPage != 0) return;
  if (!(ctx.pc.music().queuedNotes() > 0 || isIdleOrFinishing(ctx))) return;
  const std::string time = clock.timeText();
  if (time != stats.lastTimeShown) {
    stats.lastTimeShown = time;
    ctx.due.mainPageNow.timeLine = true;
    drawMarkedFields(ctx);
  }
  const double now = clock.clockSeconds();
  double changeIn = std::floor(now) + 1.0 - now;  // the next second of the time of day
  if (isIdle(ctx)) {
    stats.clockNow = static_cast<float>(now);
    drawIndicator(ctx, 5, stats.stoppedPhaseDrawn);
    changeIn = std::min(changeIn, indicatorChangeIn(now));
  }
  wakeAfterClockSeconds(ctx, changeIn);
}

void showElapsed(Context& ctx) {
  if (!liveStatsOnMainPage(ctx) || ctx.pc.music().queuedNotes() <= 0) return;
  BarStatistics& stats = ctx.stats;
  const float shown = stats.clockNow - stats.runStart;
  // The run's time starts with its first bar: the count-in leaves the timer as it stands.
  const bool timing = !ctx.engine.countingIn;
  if (timing && shown >= stats.timerRedrawAt) {
    ctx.due.mainPageNow.runTimer = true;
    drawMarkedFields(ctx);  // before the clock is read again
    // In clock terms, so the wake-up at that eighth (never early) finds the timer due.
    stats.timerRedrawAt =
        shown < kFineDigitsUntil
            ? static_cast<float>(fineTimerStepAfter(stats.clockNow)) - stats.runStart
            : static_cast<float>(shown + timerChangeIn(shown));
  }
  stats.clockNow = ctx.pc.clock().clockSeconds();
  drawIndicator(ctx, 1, stats.runningPhaseDrawn);
  const double now = stats.clockNow;
  const double timerIn = timing ? stats.timerRedrawAt - (now - stats.runStart) : kSecondsPerDay;
  wakeAfterClockSeconds(ctx, std::min(timerIn, indicatorChangeIn(now)));
}

void toggleFineUnits(Context& ctx) {
  const float bar = ctx.engine.barNumber;
  MainPageNow& due = ctx.due.mainPageNow;
  if (!isIdle(ctx)) {
    if (liveStatsOnMainPage(ctx)) {
      if (bar == 1) {
        due.nominalBarTime = true;
      } else {
        due.barTime = true;
      }
    }
  } else if (bar == 0) {
    due.nominalBarTime = true;
  } else {
    refreshStatisticsForState(ctx);
  }
  due.unitNote = true;  // after the bar time
  drawMarkedFields(ctx);
}

}  // namespace rhythmate
