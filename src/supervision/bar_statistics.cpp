// Bar timing statistics. Every bar start is timed from the clock (seconds since midnight);
// the statistics box on the Main page shows the bar count, the actual and average tempo,
// the time per bar, the run timer, the time of day and the date. Only the drawing depends
// on the statistics being live; the measurement is always taken.
#include "supervision/bar_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/context.h"
#include "core/helpers.h"
#include "core/message_line.h"
#include "core/screen.h"
#include "engine/auto_tempo.h"
#include "engine/run_states.h"
#include "engine/tempo_control.h"
#include "pages/main_page.h"
#include "pages/standard_messages.h"
#include "platform/number_format.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {

constexpr float kSecondsPerDay = 86400.0f;

// The statistics box: labels start in column 23, values in column 32.
constexpr int kLabelColumn = 23;
constexpr int kValueColumn = 32;

// Below this, a measured bar is within a few clock ticks and not to be trusted.
constexpr float kShortestTrustedBar = 0.2f;
// The run timer's fine digits move faster than anyone reads them: it is drawn at most 50
// times a second.
constexpr double kTimerRedrawGap = 0.02;

// Seconds until the run timer, now showing `t`, shows something else (formatDuration's
// templates: tenths of milliseconds, hundredths, whole seconds, whole minutes).
double timerChangeIn(double t) {
  if (t < 3600.0) return kTimerRedrawGap;
  if (t + 0.5 < kSecondsPerDay) return std::floor(t + 0.5) + 0.5 - t;
  return (std::floor(t / 60.0 + 0.5) + 0.5) * 60.0 - t;
}

// Seconds until the activity indicator's phase (1/8 s) moves on.
double indicatorChangeIn(double now) {
  return (std::floor(now * 8.0) + 1.0) / 8.0 - now;
}

// The tempo flags: a figure more than a fifth away from the set tempo is suspicious.
bool farFromTempo(float measured, int tempo) {
  return measured < 0.8f * static_cast<float>(tempo) || measured > 1.2f * static_cast<float>(tempo);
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

// "MM-DD-YYYY" as the date line shows it: "dd/mm-yy".
std::string dateLineText(const std::string& monthDayYear) {
  if (monthDayYear.size() < 10) return std::string(8, ' ');
  return monthDayYear.substr(3, 2) + "/" + monthDayYear.substr(0, 2) + "-" +
         monthDayYear.substr(8, 2);
}

void printBarCountTemplate(Context& ctx) {
  const float bar = ctx.engine.barNumber;
  if (bar < 99999.5f) {
    printNumberPicture(ctx, "│Bts:#####│", {bar});
  } else {
    printNumberPicture(ctx, ":#########│", {bar});
  }
  applyPreset(ctx, kNormal);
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

void startTiming(Context& ctx) {
  BarStatistics& stats = ctx.stats;
  // A fresh reading already past midnight would hide that midnight from readClock: the
  // date line must still change. The run starts after it, so its start needs no shift.
  if (stats.clockNow < stats.clockBefore) stats.dateRedrawNeeded = true;
  stats.runStart = stats.clockNow;
  stats.clockBefore = stats.clockNow;
  stats.elapsedAtBarStart = 0;
  stats.timerRedrawAt = 0;
  ctx.load.loadMargin = 0;
}

void measureBar(Context& ctx) {
  EngineState& engine = ctx.engine;
  BarStatistics& stats = ctx.stats;
  engine.barNumber = engine.barsQueued;
  if (engine.barNumber == 1) {
    ctx.pc.beep();  // no completed bar to measure
    return;
  }
  const double barLength = ctx.rhythm.barLength;
  const double tempo = ctx.tempo.tempo;
  stats.lastBarSeconds = stats.clockNow - stats.runStart - stats.elapsedAtBarStart;
  // Two bar starts within one clock reading: take the set tempo rather than divide by zero.
  stats.actualTempo = stats.lastBarSeconds != 0
                          ? static_cast<float>(240.0 / (16.0 * stats.lastBarSeconds) * barLength)
                          : static_cast<float>(tempo);
  stats.elapsedAtBarStart += stats.lastBarSeconds;
  stats.averageTempo = stats.elapsedAtBarStart != 0
                           ? static_cast<float>((240.0 * engine.barNumber - 240.0) /
                                                (16.0 * stats.elapsedAtBarStart) * barLength)
                           : static_cast<float>(tempo);
}

// Nine characters at the cursor, whatever the magnitude: each template is chosen so that a
// value about to round up to the next unit already takes the wider template.
void formatDuration(Context& ctx, float seconds) {
  const float t = seconds;
  if (ctx.stats.fineTimeUnits && t + 0.0001953125f < 3600.0f) {
    printNumberPicture(ctx, "######.#u", {static_cast<float>(t * 256.0f)});
  } else if (t + 0.00005f < 60.0f) {
    printNumberPicture(ctx, " ##.####s", {t});
  } else if (t + 0.005f < 3600.0f) {
    const int minutes = static_cast<int>(std::floor((t + 0.005f) / 60.0f));
    printNumberPicture(ctx, "##m##.##s", {minutes, static_cast<float>(t - 60.0f * minutes)});
  } else if (t + 0.5f < kSecondsPerDay) {
    const double r = roundHalfAway(t);
    const double hours = std::floor(r / 3600.0);
    const double minutes = std::floor(r / 60.0);
    printNumberPicture(ctx, "##h##m##s", {hours, minutes - 60.0 * hours, r - 60.0 * minutes});
  } else {
    // Days, hours and minutes all from the rounded count of minutes, so that 59.5 minutes
    // past an hour carry into the hours instead of showing as 60 minutes.
    const double totalMinutes = roundHalfAway(t / 60.0);
    const double days = std::floor(totalMinutes / 1440.0);
    const double hours = std::floor(totalMinutes / 60.0);
    printNumberPicture(ctx, "##d##h##m", {days, hours - 24.0 * days, totalMinutes - 60.0 * hours});
  }
  applyPreset(ctx, kNormal);
}

void showStatistics(Context& ctx) {
  const BarStatistics& stats = ctx.stats;
  const int tempo = ctx.tempo.tempo;

  at(ctx, 19, kLabelColumn);
  applyPreset(ctx, kLabel);
  if (stats.actualTempo == 0) {
    print(ctx, "(waiting for data)");
  } else {
    print(ctx, "-Actual :");
    const float lastBar = std::fabs(stats.lastBarSeconds);
    if (farFromTempo(stats.actualTempo, tempo) || (lastBar > 0 && lastBar < kShortestTrustedBar) ||
        stats.missedTimingAge != 0) {
      applyPreset(ctx, kAlert);
    }
    printNumberPicture(ctx, "####.##  ", {stats.actualTempo});
  }

  at(ctx, 20, kLabelColumn);
  applyPreset(ctx, kLabel);
  if (stats.actualTempo == 0) {
    print(ctx, "(waiting for data)");
  } else {
    print(ctx, "-Average:");
    if (farFromTempo(stats.averageTempo, tempo) || stats.missedTimingAge < -1) {
      applyPreset(ctx, kAlert);
    }
    printNumberPicture(ctx, "####.##  ", {stats.averageTempo});
  }
  showTimerAndBarTime(ctx);
}

void showTimerAndBarTime(Context& ctx) {
  showTimerLabel(ctx);
  applyPreset(ctx, kLabel);
  at(ctx, 22, kValueColumn);
  formatDuration(ctx, ctx.stats.elapsedAtBarStart);
  showBarTime(ctx);
}

void showBarTime(Context& ctx) {
  const BarStatistics& stats = ctx.stats;
  if (stats.actualTempo == 0) {
    showNominalBarTime(ctx);
    return;
  }
  applyPreset(ctx, kNormal);
  printAt(ctx, 21, kLabelColumn, "Time/Bar:");
  if (stats.lastBarSeconds == 0) {
    applyPreset(ctx, kInverse);
  } else if (std::fabs(stats.lastBarSeconds) < kShortestTrustedBar || stats.missedTimingAge != 0) {
    applyPreset(ctx, kAlert);
  }
  formatDuration(ctx, stats.lastBarSeconds);
}

// Capitals: the figure is computed from the tempo, not measured.
void showNominalBarTime(Context& ctx) {
  applyPreset(ctx, kInverse);
  printAt(ctx, 21, kLabelColumn, "TIME/BAR:");
  formatDuration(
      ctx, static_cast<float>(15.0f * ctx.rhythm.barLength / static_cast<float>(ctx.tempo.tempo)));
  applyPreset(ctx, kNormal);
}

void showBeatsLine(Context& ctx) {
  at(ctx, 16, kLabelColumn);
  printNumberPicture(ctx, "Beats   :      ###", {ctx.rhythm.beatCount});
}

void showBarNumber(Context& ctx) {
  print(ctx, "Bar ");
  printBarCountTemplate(ctx);
}

// A finish that ends before any bar was completed has no count to show: the beats line
// alone is drawn then, so the row stays inside the box.
void showBarCount(Context& ctx) {
  if (ctx.engine.barNumber == 0) {
    showBeatsLine(ctx);
    return;
  }
  print(ctx, "Bars");
  printBarCountTemplate(ctx);
}

void showTimerLabel(Context& ctx) {
  if (ctx.load.statsSuppression != 0 && !isIdleOrFinishing(ctx)) return;
  applyPreset(ctx, kLabel);
  printAt(ctx, 22, kLabelColumn, "-Timer  :");
  applyPreset(ctx, kNormal);
}

void afterBarStart(Context& ctx) {
  EngineState& engine = ctx.engine;
  if (ctx.tempo.tempoClamped) {
    ctx.tempo.tempoClamped = false;
    refreshTempoDisplays(ctx);
  }
  if (liveStatsOnMainPage(ctx) || engine.finishPending) showStatistics(ctx);
  if (ctx.load.statsSuppression > 0 && engine.finishPending && !isIdle(ctx) &&
      ctx.autoTempo.correctionOn) {
    showCorrection(ctx);
  }
  at(ctx, 16, kLabelColumn);
  if (engine.barStarted) {
    engine.barStarted = false;
    if (liveStatsOnMainPage(ctx)) showBarNumber(ctx);
    return;
  }

  // The finish is completed while its final downbeat sounds.
  engine.finishPending = false;
  showBarCount(ctx);
  engine.runState = Pause;
  drawStatePanel(ctx);
  printAt(ctx, 13, 19, "   ");
  showPauseStatus(ctx);
  showFreeMemory(ctx);
  // Let the four click notes of the downbeat begin, then cut the rest of that beat.
  MusicQueue& music = ctx.pc.music();
  while (music.queuedNotes() > 0 && music.queuedNotes() >= engine.queueThreshold - 4) {
    ctx.pc.idleWait();
  }
  music.stopSound();
}

void refreshClockLines(Context& ctx) {
  BarStatistics& stats = ctx.stats;
  Clock& clock = ctx.pc.clock();

  if (stats.dateRedrawNeeded && stats.dateLineSuppression == 0 && queueBusyOrIdle(ctx)) {
    applyPreset(ctx, kLabel);
    printAt(ctx, 24, kLabelColumn, "Date    : ");
    printCodes(ctx, dateLineText(clock.dateText()));
    applyPreset(ctx, kNormal);
    stats.dateRedrawNeeded = false;
  }
  if (!ctx.frame.keys.pendingKey.empty()) return;
  const int queued = ctx.pc.music().queuedNotes();
  if (!((ctx.load.statsSuppression == 0 && queued > 0) || isIdle(ctx))) return;
  if (pageWithoutMessageLine(ctx)) return;
  if (queueBusyOrIdle(ctx)) {
    expiryTest(ctx);
    if (ctx.frame.message.messageExpired) nextStandardMessage(ctx);
  }
  if (ctx.frame.page.currentPage != 0) return;
  if (!(ctx.pc.music().queuedNotes() > 0 || isIdleOrFinishing(ctx))) return;
  const std::string time = clock.timeText();
  if (time != stats.lastTimeShown) {
    stats.lastTimeShown = time;
    printAt(ctx, 23, kLabelColumn, "Time    : ");
    printCodes(ctx, time);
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
  if (shown >= stats.timerRedrawAt) {
    applyPreset(ctx, kLabel);
    at(ctx, 22, kValueColumn);
    formatDuration(ctx, shown);  // leaves the normal preset
    stats.timerRedrawAt =
        static_cast<float>(shown + std::max(kTimerRedrawGap, timerChangeIn(shown)));
  }
  stats.clockNow = ctx.pc.clock().clockSeconds();
  drawIndicator(ctx, 1, stats.runningPhaseDrawn);
  const double now = stats.clockNow;
  const double timerIn = stats.timerRedrawAt - (now - stats.runStart);
  wakeAfterClockSeconds(ctx, std::min(timerIn, indicatorChangeIn(now)));
}

void toggleFineUnits(Context& ctx) {
  const float bar = ctx.engine.barNumber;
  if (!isIdle(ctx)) {
    if (liveStatsOnMainPage(ctx)) {
      if (bar == 1) {
        showNominalBarTime(ctx);
      } else {
        showBarTime(ctx);
      }
    }
  } else if (bar == 0) {
    showNominalBarTime(ctx);
  } else {
    refreshStatisticsForState(ctx);
  }
  showUnitNote(ctx);
}

void showUnitNote(Context& ctx) {
  if (ctx.stats.fineTimeUnits) {
    applyPreset(ctx, kContrast);
    printAt(ctx, 24, kLabelColumn, "Times<1h in 1/256s");
    applyPreset(ctx, kNormal);
  } else {
    ctx.stats.dateRedrawNeeded = true;
  }
}

}  // namespace rhythmate
