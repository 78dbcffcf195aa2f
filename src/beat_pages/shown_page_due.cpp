/*
 * Draws from marks set elsewhere, each function clearing its own group of marks.
 */
#include "beat_pages/shown_page_due.h"

#include "beat_pages/beat_indicators.h"
#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"

namespace rhythmate {

void drawDueShownPage(Context& ctx) {
  if (!ctx.due.shownPage.runPrepared) return;
  const int page = ctx.frame.page.currentPage;
  if (page == kMetronomePage) selectPendulumPage(ctx);
  if (page == kBlinkPage) updateBlinkPage(ctx);
  // Cleared even when neither page is in view, so the mark never carries over to a later page
  // switch.
  ctx.due.shownPage = ShownPageDue{};
}

void drawMarkedBeatPageFields(Context& ctx) {
  // Copied and cleared first, so a mark set during the drawing waits for the next call.
  const BeatPagesNow due = ctx.due.beatPagesNow;
  ctx.due.beatPagesNow = BeatPagesNow{};
  if (due.pendulumWeight) updatePendulumWeight(ctx);
  if (due.blinkTempo) {
    selectPage(ctx, kDosVideoPage);
    applyPreset(ctx, kHighlight);
    showBlinkTempo(ctx);
    returnToMainPage(ctx);
  }
}

}  // namespace rhythmate
