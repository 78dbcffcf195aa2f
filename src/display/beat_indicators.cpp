#include "display/beat_indicators.h"

#include <cstdlib>

#include "core/context.h"
#include "core/page_ids.h"
#include "core/screen.h"
#include "core/state_tests.h"
#include "display/mini_pendulum.h"
#include "display/rhythm_page.h"

namespace rhythmate {

void updateBeatIndicators(Context& ctx) {
  const int page = ctx.frame.page.currentPage;
  if (page == kMetronomePage) updateMetronomePage(ctx);
  if (page == kBlinkPage) updateBlinkPage(ctx);
  // The finish also clears the Rhythm page's highlight while it is hidden, so the page is
  // right when it is next shown.
  if (page == kRhythmPage || (!ctx.frame.noVideoPages && ctx.engine.finishPending)) {
    updateRhythmPage(ctx);
  }
  ctx.engine.beatDisplayDue = false;
  drawMiniPendulum(ctx);
}

void showBeatInfo(Context& ctx) {
  const EngineState& engine = ctx.engine;
  const int beat = engine.currentBeat;
  printAt(ctx, 17, 23, "Len│Beat:");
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

}  // namespace rhythmate
