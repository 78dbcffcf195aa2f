#include "engine/auto_tempo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/number_types.h"
#include "core/numeric_helpers.h"
#include "core/pending_key.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "engine/tempo_control.h"
#include "platform/cp437.h"
#include "platform/mml_parser.h"

namespace rhythmate {
namespace {

int signOf(double x) {
  return (x > 0) - (x < 0);
}

void startChange(Context& ctx, int direction, const char* suffix) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  autoTempo.autoChange = direction;
  autoTempo.autoSuffix = cp437(suffix);
  ctx.due.mainPageNow.direction = true;
  drawMarkedFields(ctx);
  rebuildTempoLine(ctx);
}

}  // namespace

void setConstant(Context& ctx) {
  ctx.autoTempo.autoChange = 0;
  ctx.autoTempo.autoSuffix.clear();
  ctx.due.mainPageNow.direction = true;
  drawMarkedFields(ctx);  // in the style in force: style 3 after a stop at a limit
}

void startAccelerando(Context& ctx) {
  startChange(ctx, 1, " e Accellerando");
}

void startRallentando(Context& ctx) {
  startChange(ctx, -1, " e Rallentando");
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

bool stepAutoChange(TempoState& tempo, const AutoTempoState& autoTempo, bool lastBeatOfBar) {
  if (autoTempo.autoChange == 0 || autoTempo.autoAmount == 0) return false;
  if (!autoTempo.autoPerBeat && !lastBeatOfBar) return false;
  // Limited like a tempo key's step: a rallentando landing on 0 must reach the lower limit
  // and stop there, not be taken for a tempo not given.
  tempo.tempo = clampTempoStep(tempo.tempo + autoTempo.autoChange * autoTempo.autoAmount);
  return true;
}

void initAutoChange(Context& ctx) {
  ctx.autoTempo.autoAmount = 1;
  setConstant(ctx);
  ctx.due.mainPageNow.amountUnit = true;
  drawMarkedFields(ctx);
}

void amountDigit(Context& ctx, int digit) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  if (autoTempo.digitMode == 0) {
    if (autoTempo.autoAmount != digit) {
      autoTempo.autoAmount = digit;
      ctx.due.mainPage.amount = true;
    }
  } else {
    autoTempo.autoAmount = std::clamp(autoTempo.autoAmount + digit * autoTempo.digitMode, 0, 99);
    ctx.due.mainPage.amount = true;
  }
}

void zeroAmount(Context& ctx) {
  ctx.autoTempo.autoAmount = 0;
  ctx.due.mainPage.amount = true;
}

void cycleDigitMode(Context& ctx) {
  int& mode = ctx.autoTempo.digitMode;
  mode = (mode + 2) % 3 - 1;  // set -> add -> subtract -> set
  ctx.due.mainPage.digitMode = true;
}

bool steerCorrection(AutoTempoState& autoTempo, const TempoState& tempo, const EngineState& engine,
                     const BarStatistics& stats) {
  // Every second bar, so that each correction is judged on a bar played wholly after the last.
  if (realMod(engine.barsQueued, 2) != 0 || !autoTempo.correctionOn) return false;
  // The difference is single precision, like the measurement it is taken from.
  const Single difference = static_cast<Single>(tempo.tempo) - stats.actualTempo;
  // Reals until the step limit: a wild measurement must not overflow the correction.
  const double wanted =
      static_cast<float>(autoTempo.tempoCorrection + signOf(std::trunc(difference))) +
      std::trunc(difference / 3.0f);
  const double change = wanted - autoTempo.shownCorrection;
  const double allowed = std::min(std::fabs(change), static_cast<double>(autoTempo.correctionStep));
  autoTempo.tempoCorrection =
      autoTempo.shownCorrection + signOf(change) * static_cast<int>(allowed);
  autoTempo.correctionStep =
      std::max(std::abs(autoTempo.tempoCorrection - autoTempo.shownCorrection), 1);
  return true;
}

void correctTempo(Context& ctx) {
  if (steerCorrection(ctx.autoTempo, ctx.tempo, ctx.engine, ctx.stats)) applyCorrection(ctx);
}

void applyCorrection(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  limitCorrection(autoTempo, ctx.tempo);
  if (autoTempo.shownCorrection != autoTempo.tempoCorrection) {
    makeTempoText(ctx.tempo, autoTempo);
    ctx.due.mainPageNow.correction = true;
    drawMarkedFields(ctx);
  }
}

void limitCorrection(AutoTempoState& autoTempo, const TempoState& tempoState) {
  const int tempo = tempoState.tempo;
  // The tempo sent, correction included, keeps to the range the note queue accepts.
  if (tempo + autoTempo.tempoCorrection > kMusicMaxTempo) {
    autoTempo.tempoCorrection = kMusicMaxTempo - tempo;
    autoTempo.shownCorrection = kCorrectionCutMark;
  } else if (tempo + autoTempo.tempoCorrection < kMusicMinTempo) {
    autoTempo.tempoCorrection = kMusicMinTempo - tempo;
    autoTempo.shownCorrection = kCorrectionCutMark;
  }
}

void toggleCorrection(Context& ctx) {
  ctx.due.mainPage.correctionLabel = true;
  if (!ctx.autoTempo.correctionOn) {
    resetCorrection(ctx.autoTempo);
    makeTempoText(ctx.tempo, ctx.autoTempo);
  }
}

void resetCorrection(AutoTempoState& autoTempo) {
  autoTempo.shownCorrection = 0;
  autoTempo.correctionStep = 256;
  autoTempo.tempoCorrection = 0;
}

void resetTempoControl(Context& ctx) {
  AutoTempoState& autoTempo = ctx.autoTempo;
  autoTempo.correctionOn = false;
  resetCorrection(autoTempo);
  autoTempo.autoPerBeat = true;
  autoTempo.digitMode = 0;
  // The Main page was drawn with the mode of the last rhythm: show the reset one.
  ctx.due.mainPage.digitMode = true;
  ctx.tempo.lineDirection = kTempoLineStale;
  initAutoChange(ctx);
}

}  // namespace rhythmate
