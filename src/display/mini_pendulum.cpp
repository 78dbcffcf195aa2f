#include "display/mini_pendulum.h"

#include "core/context.h"
#include "core/screen.h"
#include "core/state_tests.h"
#include "display/beat_indicators.h"

namespace rhythmate {

void drawMiniPendulum(Context& ctx) {
  const bool idleOrFinishing = isIdleOrFinishing(ctx);
  if (!idleOrFinishing) {
    // During a run the Main page indicators cost time only where they can be seen.
    if (!liveStatsOnMainPage(ctx)) return;
    showBeatInfo(ctx);
  }
  applyPreset(ctx, kLabel);
  if (beatIsAccented(ctx, ctx.engine.currentBeat)) {
    setColours(ctx, 14, ctx.frame.presets[1].background);  // yellow
  }
  const char* picture = idleOrFinishing            ? "  ▐██▌  "
                        : ctx.engine.pendulumRight ? "    /███"
                                                   : "███\\    ";
  printAt(ctx, 22, 14, picture);
  printAt(ctx, 23, 14, picture);
  applyPreset(ctx, kNormal);
}

}  // namespace rhythmate
