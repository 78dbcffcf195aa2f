#include "beat_pages/beat_indicators.h"

#include "beat_pages/rhythm_page.h"
#include "core/context.h"
#include "core/page_ids.h"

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
  ctx.due.mainPage.miniPendulum = true;
}

}  // namespace rhythmate
