#include "engine/auto_tempo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/numeric_helpers.h"
#include "core/pending_key.h"
#include "core/screen.h"
#include "core/state_tests.h"
#include "engine/tempo_control.h"
#include "pages/main_page_fields.h"
#include "platform/cp437.h"
#include "platform/mml_parser.h"

namespace rhythmate {
namespace {

// A shownCorrection of this value marks a correction that has just been cut at a limit.
constexpr int kCutMark = 255;

int signOf(double x) {
  return (x > 0) - (x < 0);
}

void printAmount(Context& ctx) {
  at(ctx, 19, 15);
  printNumberPicture(ctx, "##", ctx.autoTempo.autoAmount);
}

// The running direction colours the amount: preset 4 while accelerating, 5 while slowing.
void applyDirectionPreset(Context& ctx) {
  if (ctx.autoTempo.autoChange == -1) applyPreset(ctx, kContrast);
  if (ctx.autoTempo.autoChange == 1) applyPreset(ctx, kHighlight);
}

void startChange(Context& ctx, int direction, const char* suffix, Preset preset,
                 const char* label) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  autoTempo.autoChange = direction;
  autoTempo.autoSuffix = cp437(suffix);
  applyPreset(ctx, preset);
  printAt(ctx, 18, 14, label);
  printAmount(ctx);
  applyPreset(ctx, kNormal);
  rebuildTempoLine(ctx);
}

}  // namespace

void setConstant(Context& ctx) {
  ctx.autoTempo.autoChange = 0;
  ctx.autoTempo.autoSuffix.clear();
  printAt(ctx, 18, 14, "Constant");  // in the style in force: style 3 after a stop at a limit
  printAmount(ctx);
  applyPreset(ctx, kNormal);
}

void startAccelerando(Context& ctx) {
  startChange(ctx, 1, " e Accellerando", kHighlight, "Increase");
}

void startRallentando(Context& ctx) {
  startChange(ctx, -1, " e Rallentando", kContrast, "Decrease");
}

void stopAutoChange(Context& ctx) {
  setConstant(ctx);
  rebuildTempoLine(ctx);
  consumeKey(ctx);
}

void stopAutoChangeAtLimit(Context& ctx) {
  // While idle nothing is being queued, so a clamp does not end the change.
  if (ctx.autoTempo.autoChange == 0 || isIdle(ctx)) return;
  applyPreset(ctx, kInverse);
  setConstant(ctx);
}

void initAutoChange(Context& ctx) {
  ctx.autoTempo.autoAmount = 1;
  setConstant(ctx);
  showAmountUnit(ctx);
}

void amountDigit(Context& ctx, int digit) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  if (autoTempo.digitMode == 0) {
    if (autoTempo.autoAmount != digit) {
      autoTempo.autoAmount = digit;
      showAmount(ctx);
    }
  } else {
    autoTempo.autoAmount = maxOf(0, minOf(99, autoTempo.autoAmount + digit * autoTempo.digitMode));
    showAmount(ctx);
  }
}

void zeroAmount(Context& ctx) {
  ctx.autoTempo.autoAmount = 0;
  showAmount(ctx);
}

void showAmount(Context& ctx) {
  // Another key already waits: the next one will draw the amount anyway.
  if (!ctx.guard.collectedKey.empty()) return;
  applyDirectionPreset(ctx);
  printAmount(ctx);
  applyPreset(ctx, kNormal);
}

void cycleDigitMode(Context& ctx) {
  int& mode = ctx.autoTempo.digitMode;
  mode = (mode + 2) % 3 - 1;  // set -> add -> subtract -> set
  showDigitMode(ctx);
}

void correctTempo(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  // Every second bar, so that each correction is judged on a bar played wholly after the last.
  if (realMod(ctx.engine.barsQueued, 2) != 0 || !autoTempo.correctionOn) return;
  const float difference = static_cast<float>(ctx.tempo.tempo) - ctx.stats.actualTempo;
  // Reals until the step limit: a wild measurement must not overflow the correction.
  const double wanted =
      autoTempo.tempoCorrection + signOf(std::trunc(difference)) + std::trunc(difference / 3.0f);
  const double change = wanted - autoTempo.shownCorrection;
  const double allowed = std::min(std::fabs(change), static_cast<double>(autoTempo.correctionStep));
  autoTempo.tempoCorrection =
      autoTempo.shownCorrection + signOf(change) * static_cast<int>(allowed);
  autoTempo.correctionStep =
      maxOf(std::abs(autoTempo.tempoCorrection - autoTempo.shownCorrection), 1);
  applyCorrection(ctx);
}

void applyCorrection(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  limitCorrection(ctx);
  if (autoTempo.shownCorrection != autoTempo.tempoCorrection) {
    makeTempoText(ctx);
    showCorrection(ctx);
  }
}

void limitCorrection(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  const int tempo = ctx.tempo.tempo;
  // The tempo sent, correction included, keeps to the range the note queue accepts.
  if (tempo + autoTempo.tempoCorrection > kMusicMaxTempo) {
    autoTempo.tempoCorrection = kMusicMaxTempo - tempo;
    autoTempo.shownCorrection = kCutMark;
  } else if (tempo + autoTempo.tempoCorrection < kMusicMinTempo) {
    autoTempo.tempoCorrection = kMusicMinTempo - tempo;
    autoTempo.shownCorrection = kCutMark;
  }
}

void showCorrection(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  applyPreset(ctx, autoTempo.shownCorrection == kCutMark ? kAlert : kContrast);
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

void toggleCorrection(Context& ctx) {
  if (ctx.autoTempo.correctionOn) {
    applyPreset(ctx, kContrast);
    printAt(ctx, 18, 28, "Cor");
    applyPreset(ctx, kNormal);
  } else {
    printAt(ctx, 18, 28, "   ");
    printAt(ctx, 18, 36, "  c/m");
    resetCorrection(ctx);
    makeTempoText(ctx);
  }
}

void resetCorrection(Context& ctx) {
  ctx.autoTempo.shownCorrection = 0;
  ctx.autoTempo.correctionStep = 256;
  ctx.autoTempo.tempoCorrection = 0;
}

void resetTempoControl(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  autoTempo.correctionOn = false;
  resetCorrection(ctx);
  autoTempo.autoPerBeat = true;
  autoTempo.digitMode = 0;
  // The Main page was drawn with the mode of the last rhythm: show the reset one.
  showDigitMode(ctx);
  ctx.tempo.lineDirection = kTempoLineStale;
  initAutoChange(ctx);
}

}  // namespace rhythmate
