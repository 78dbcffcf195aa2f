/*
 * Redraws the Metronome or Blink page if it is current once a run is prepared; the request is
 * dropped whichever page is current.
 */
#include "display/shown_page_due.h"

#include "core/context.h"
#include "core/page_ids.h"
#include "display/beat_indicators.h"

namespace rhythmate {

void drawDueShownPage(Context& ctx) {
  if (!ctx.due.shownPage.runPrepared) return;
  const int page = ctx.frame.page.currentPage;
  if (page == kMetronomePage) selectPendulumPage(ctx);
  if (page == kBlinkPage) updateBlinkPage(ctx);
  ctx.due.shownPage = ShownPageDue{};
}

}  // namespace rhythmate
