// The fields of the Main page's status column and statistics box, drawn from the state of
// the parts that own their values: the sound, accent and automatic-change settings, the set
// tempo and the small pendulum, and the beat line, bar count, tempo figures, correction and
// bar times of the statistics box.
#include "main_pages/main_page_fields.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/numeric_helpers.h"
#include "core/screen.h"
#include "core/shared_fields.h"
#include "core/state_queries.h"
#include "platform/clock.h"
#include "platform/number_format.h"
#include "platform/string_space.h"

namespace rhythmate {
namespace {

// Below this, a measured bar is within a few clock ticks and not to be trusted.
constexpr float kShortestTrustedBar = 0.2f;

// The tempo flags: a figure more than a fifth away from the set tempo is suspicious.
bool farFromTempo(float measured, int tempo) {
  return measured < 0.8f * static_cast<float>(tempo) || measured > 1.2f * static_cast<float>(tempo);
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

// The running direction colours the amount: highlight while accelerating, contrast while slowing.
// "MM-DD-YYYY" as the date line shows it: "dd/mm-yy".
std::string dateLineText(const std::string& monthDayYear) {
  if (monthDayYear.size() < 10) return std::string(8, ' ');
  return monthDayYear.substr(3, 2) + "/" + monthDayYear.substr(0, 2) + "-" +
         monthDayYear.substr(8, 2);
}

void applyDirectionPreset(Context& ctx) {
  if (ctx.autoTempo.autoChange == -1) applyPreset(ctx, kContrast);
  if (ctx.autoTempo.autoChange == 1) applyPreset(ctx, kHighlight);
}

// A switch of the status column (sound, statistics, accents) at column 16 of its row:
// "─On" highlighted, or "Off" in alert colours.
void showSwitchField(Context& ctx, int row, bool on) {
  at(ctx, row, 16);
  if (on) {
    print(ctx, "─");
    applyPreset(ctx, kHighlight);
    print(ctx, "On");
  } else {
    applyPreset(ctx, kAlert);
    print(ctx, "Off");
  }
  applyPreset(ctx, kNormal);
}

}  // namespace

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
    printNumberPicture(ctx, "##m##.##s",
                       {minutes, static_cast<float>(t - 60.0f * static_cast<float>(minutes))});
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

  at(ctx, 19, kStatsLabelColumn);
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

  at(ctx, 20, kStatsLabelColumn);
  applyPreset(ctx, kLabel);
  if (stats.actualTempo == 0) {
    print(ctx, "(waiting for data)");
  } else {
    print(ctx, "-Average:");
    if (farFromTempo(stats.averageTempo, tempo) || stats.missedTimingAge <= kTimingJustMissed) {
      applyPreset(ctx, kAlert);
    }
    printNumberPicture(ctx, "####.##  ", {stats.averageTempo});
  }
  showTimerAndBarTime(ctx);
}

void showRunTimer(Context& ctx) {
  applyPreset(ctx, kLabel);
  at(ctx, 22, kStatsValueColumn);
  formatDuration(ctx, ctx.stats.clockNow - ctx.stats.runStart);  // leaves the normal preset
}

void showTimerAndBarTime(Context& ctx) {
  showTimerLabel(ctx);
  applyPreset(ctx, kLabel);
  at(ctx, 22, kStatsValueColumn);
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
  printAt(ctx, 21, kStatsLabelColumn, "Time/Bar:");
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
  printAt(ctx, 21, kStatsLabelColumn, "TIME/BAR:");
  formatDuration(
      ctx, static_cast<float>(15.0f * ctx.rhythm.barLength / static_cast<float>(ctx.tempo.tempo)));
  applyPreset(ctx, kNormal);
}

void showBeatsLine(Context& ctx) {
  at(ctx, 16, kStatsLabelColumn);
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
  printAt(ctx, 22, kStatsLabelColumn, "-Timer  :");
  applyPreset(ctx, kNormal);
}

void showUnitNote(Context& ctx) {
  if (ctx.stats.fineTimeUnits) {
    applyPreset(ctx, kContrast);
    printAt(ctx, 24, kStatsLabelColumn, "Times<1h in 1/256s");
    applyPreset(ctx, kNormal);
  } else {
    ctx.stats.dateRedrawNeeded = true;
  }
}

void showRestMarker(Context& ctx) {
  at(ctx, 13, 19);
  printNumberPicture(ctx, "###", ctx.engine.restChunk);
}

void clearRestMarker(Context& ctx) {
  printAt(ctx, 13, 19, "   ");
}

void showMainTempo(Context& ctx) {
  at(ctx, 18, 33);
  printTempoField(ctx);
}

void showSoundSetting(Context& ctx) {
  if (ctx.engine.soundOn) applyPreset(ctx, kNormal);  // the rule before "On" in plain colours
  showSwitchField(ctx, 13, ctx.engine.soundOn);
}

void showAccentStatus(Context& ctx) {
  showSwitchField(ctx, 15, ctx.rhythm.accentsOn);
}

void showAmountUnit(Context& ctx) {
  at(ctx, 19, 17);
  if (ctx.autoTempo.autoPerBeat) {
    print(ctx, "/Beat");
  } else {
    applyPreset(ctx, kInverse);
    print(ctx, "/Bar");
    applyPreset(ctx, kNormal);
    print(ctx, " ");
  }
  applyPreset(ctx, kNormal);
}

void showDigitMode(Context& ctx) {
  at(ctx, 19, 14);
  switch (ctx.autoTempo.digitMode) {
    case 0:
      applyPreset(ctx, kInverse);
      print(ctx, "=");
      break;
    case 1:
      applyPreset(ctx, kHighlight);
      print(ctx, "+");
      break;
    default:
      applyPreset(ctx, kContrast);
      print(ctx, "-");
      break;
  }
  applyPreset(ctx, kNormal);
}

void showDirection(Context& ctx) {
  const int direction = ctx.autoTempo.autoChange;
  applyDirectionPreset(ctx);
  printAt(ctx, 18, 14, direction > 0 ? "Increase" : direction < 0 ? "Decrease" : "Constant");
  showAmountDigits(ctx);
  applyPreset(ctx, kNormal);
}

void showAmountDigits(Context& ctx) {
  at(ctx, 19, 15);
  printNumberPicture(ctx, "##", ctx.autoTempo.autoAmount);
}

void showAmount(Context& ctx) {
  // Another key already waits: the next one will draw the amount anyway.
  if (!ctx.guard.collectedKey.empty()) return;
  applyDirectionPreset(ctx);
  showAmountDigits(ctx);
  applyPreset(ctx, kNormal);
}

void showCorrection(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  applyPreset(ctx, autoTempo.shownCorrection == kCorrectionCutMark ? kAlert : kContrast);
  autoTempo.shownCorrection = autoTempo.tempoCorrection;
  if (!liveStatsOnMainPage(ctx) && !ctx.engine.finishPending) {
    applyPreset(ctx, kNormal);
    return;
  }
  // Five characters: the signed correction, then as much of "c/m" as fits.
  const int correction = autoTempo.tempoCorrection;
  const std::string digits = std::to_string(std::abs(correction));
  at(ctx, 18, 36);
  print(ctx, (correction < 0 ? "-" : "+") + digits);
  applyPreset(ctx, kNormal);
  switch (digits.size()) {
    case 1:
      print(ctx, "c/m");
      break;
    case 2:
      print(ctx, "  ");
      break;
    default:
      print(ctx, " ");
      break;
  }
}

void showBeatInfo(Context& ctx) {
  const EngineState& engine = ctx.engine;
  const int beat = engine.currentBeat;
  printAt(ctx, 17, kStatsLabelColumn, "Len│Beat:");
  if (engine.beatStepLate) {
    applyPreset(ctx, kAlert);
  } else if (ctx.rhythm.beatCount == 1) {
    singleBeatStyle(ctx);
  } else if (beatIsAccented(ctx, beat)) {
    applyPreset(ctx, kInverse);
  }
  printNumberPicture(ctx, "#####│###", {std::abs(ctx.rhythm.beatInterval[beat]), beat});
  applyPreset(ctx, kNormal);
}

void drawMiniPendulum(Context& ctx) {
  const bool idleOrFinishing = isIdleOrFinishing(ctx);
  if (!idleOrFinishing) {
    // During a run the Main page indicators cost time only where they can be seen.
    if (!liveStatsOnMainPage(ctx)) return;
    showBeatInfo(ctx);
  }
  applyPreset(ctx, kLabel);
  if (beatIsAccented(ctx, ctx.engine.currentBeat)) {
    setColours(ctx, 14, ctx.frame.presets[kNormal].background);  // yellow
  }
  const char* picture = idleOrFinishing            ? "  ▐██▌  "
                        : ctx.engine.pendulumRight ? "    /███"
                                                   : "███\\    ";
  printAt(ctx, 22, 14, picture);
  printAt(ctx, 23, 14, picture);
  applyPreset(ctx, kNormal);
}

void showCorrectionLabel(Context& ctx) {
  if (ctx.autoTempo.correctionOn) {
    applyPreset(ctx, kContrast);
    printAt(ctx, 18, 28, "Cor");
    applyPreset(ctx, kNormal);
  } else {
    printAt(ctx, 18, 28, "   ");
    printAt(ctx, 18, 36, "  c/m");
  }
}

void showStatsToggle(Context& ctx) {
  showSwitchField(ctx, 14, ctx.load.statsSuppression <= 0);
}

void showThreshold(Context& ctx) {
  applyPreset(ctx, kLabel);
  at(ctx, 22, 23);
  printNumberPicture(ctx, "at tempo from ###_.", ctx.load.statsThreshold);
  applyPreset(ctx, kNormal);
}

void showSuppressionNotice(Context& ctx) {
  // The mini pendulum stops while statistics are off.
  printAt(ctx, 22, 14, "        ");
  printAt(ctx, 23, 14, "        ");
  applyPreset(ctx, kLabel);
  printAt(ctx, 20, 23, ctx.load.suppressionNotice[0]);
  printAt(ctx, 21, 23, ctx.load.suppressionNotice[1]);
  showThreshold(ctx);
  printAt(ctx, 17, 23, std::string(18, ' '));
  printAt(ctx, 18, 36, "  c/m");
  showBeatsLine(ctx);
}

void showSuppressionFrame(Context& ctx) {
  // Stands in for the activity indicator, which is not drawn while statistics are off.
  applyPreset(ctx, blinking(kNormal));
  printAt(ctx, 1, 1, "*");
  applyPreset(ctx, kLabel);
  printAt(ctx, 19, 23, "──────────────────");
  printAt(ctx, 23, 23, "──────────────────");
  applyPreset(ctx, kNormal);
}

void showDateLine(Context& ctx) {
  applyPreset(ctx, kLabel);
  printAt(ctx, 24, kStatsLabelColumn, "Date    : ");
  printCodes(ctx, dateLineText(ctx.pc.clock().dateText()));
  applyPreset(ctx, kNormal);
}

void showTimeLine(Context& ctx, const std::string& time) {
  printAt(ctx, 23, kStatsLabelColumn, "Time    : ");
  printCodes(ctx, time);
}

void showFreeMemory(Context& ctx) {
  applyPreset(ctx, kLabel);
  at(ctx, 17, 23);
  printNumberPicture(ctx, "Free Mem: ###### b", freeStringSpaceAfterCollection());
  applyPreset(ctx, kNormal);
}

}  // namespace rhythmate
