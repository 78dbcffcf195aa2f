#include <algorithm>
#include <string>

#include "beat_pages/beat_indicators.h"
#include "core/context.h"
#include "core/numeric_helpers.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/shared_fields.h"
#include "core/state_queries.h"

namespace rhythmate {
namespace {

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;

// The colours of the screen for the beat now shown. An accented beat shows grey and resets
// the alternation, so every bar of a regular accented rhythm blinks the same sequence.
void applyBeatColours(Context& ctx) {
  EngineState& engine = ctx.engine;
  const bool colour = ctx.frame.videoType == VideoType::Color;
  if (colour && ctx.rhythm.beatCount > 1 && beatIsAccented(ctx, engine.currentBeat)) {
    setColours(ctx, kBlack, kLightGrey);
    engine.pendulumRight = false;
  } else if (!engine.pendulumRight) {
    applyPreset(ctx, kContrast);
  } else {
    setColours(ctx, kLightGrey, kBlack);
  }
}

}  // namespace

void updateBlinkPage(Context& ctx) {
  selectPage(ctx, kDosVideoPage);
  // On a colour screen the page rests in the normal colours while nothing beats.
  if (!(ctx.frame.videoType == VideoType::Color && isIdleOrFinishing(ctx))) {
    applyBeatColours(ctx);
  }
  ctx.pc.text().clear();
  if (ctx.load.statsSuppression == 0) {
    applyPreset(ctx, kHighlight);
    showBlinkCounters(ctx);
  }
  returnToMainPage(ctx);
  announcePage(ctx);
}

void showBlinkCounters(Context& ctx) {
  const EngineState& engine = ctx.engine;
  TextAdapter& text = ctx.pc.text();
  if (engine.beatStepLate) applyPreset(ctx, kAlert);
  if (engine.barNumber > 0) {
    const int width = std::max(5, digitCount(engine.barNumber));
    const std::string picture =
        std::string(engine.finishPending ? "Bars:" : "Bar: ") + std::string(width, '#');
    at(ctx, 12, 16);
    printNumberPicture(ctx, picture, engine.barNumber);
    text.newLine();
  }
  at(ctx, 13, 16);
  if (engine.barNumber > 0 && !engine.finishPending) {
    printNumberPicture(ctx, "Beat:  ###", engine.currentBeat);
  } else {
    printNumberPicture(ctx, "Beats: ###", ctx.rhythm.beatCount);
  }
  text.newLine();
  applyPreset(ctx, kHighlight);
  // A clamped tempo is shown once the bar start has been handled.
  if (!(barPending(ctx) && ctx.tempo.tempoClamped)) showBlinkTempo(ctx);
  applyPreset(ctx, kNormal);
}

void showBlinkTempo(Context& ctx) {
  printAt(ctx, 14, 16, "Tempo: ");
  printTempoField(ctx);
}

}  // namespace rhythmate
