#include "beat_pages/shown_page_due.h"

#include "beat_pages/beat_indicators.h"
#include "core/context.h"
#include "core/page_ids.h"

namespace rhythmate {

void drawDueShownPage(Context& ctx) {
  if (!ctx.due.shownPage.runPrepared) return;
  const int page = ctx.frame.page.currentPage;
  if (page == kMetronomePage) selectPendulumPage(ctx);
  if (page == kBlinkPage) updateBlinkPage(ctx);
  ctx.due.shownPage = ShownPageDue{};
}

}  // namespace rhythmate
