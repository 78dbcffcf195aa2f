#include "rhythm/accent.h"

#include "core/context.h"
#include "core/screen.h"
#include "pages/main_page_fields.h"

namespace rhythmate {

void toggleAccent(Context& ctx) {
  RhythmModel& rhythm = ctx.rhythm;
  rhythm.accentsOn = !rhythm.accentsOn;
  // Only a beat that can carry an accent changes its colour on the mini pendulum.
  int shown = ctx.engine.currentBeat;
  if (shown == 1 || (shown > 1 && shown <= kMaxBeats && rhythm.beatInterval[shown] < 0))
    drawMiniPendulum(ctx);
  showAccentStatus(ctx);
}

}  // namespace rhythmate
