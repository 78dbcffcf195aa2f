/*
 * Turns the marks in ctx.due into screen output, so that code changing a value need only set a
 * flag. There are two independent sets, each with its own function, and a field is drawn from the
 * state at the time of the call, not from the time it was marked.
 */
#include "main_pages/main_page_due.h"

#include "core/context.h"
#include "core/screen.h"
#include "main_pages/main_page.h"
#include "main_pages/main_page_fields.h"

namespace rhythmate {

void drawDueMainPageFields(Context& ctx) {
  MainPageDue& due = ctx.due.mainPage;
  if (due.countInPanel) drawStatePanel(ctx);
  if (due.stateCaption) drawStateLine2(ctx);
  if (due.miniPendulum) drawMiniPendulum(ctx);
  if (due.accentField) showAccentStatus(ctx);
  // May draw nothing when a key is waiting; the mark is still dropped below.
  if (due.amount) showAmount(ctx);
  if (due.digitMode) showDigitMode(ctx);
  if (due.correctionLabel) showCorrectionLabel(ctx);
  // Resets the whole set after drawing, so a mark set in it by a draw call above would be lost.
  due = MainPageDue{};
}

void drawMarkedMainPageFields(Context& ctx) {
  // Taken and cleared before drawing: the marks belong to this check point alone.
  const MainPageNow due = ctx.due.mainPageNow;
  ctx.due.mainPageNow = MainPageNow{};
  if (due.statePanel) drawStatePanel(ctx);
  if (due.timerLabel) showTimerLabel(ctx);
  if (due.statsToggle) showStatsToggle(ctx);
  // Blanking precedes drawing: with both marks set, the new number stays visible.
  if (due.restMarkerCleared) clearRestMarker(ctx);
  if (due.restMarker) showRestMarker(ctx);
  if (due.suppressionNotice) showSuppressionNotice(ctx);
  if (due.suppressionFrame) showSuppressionFrame(ctx);
  if (due.liveFields) refreshMainFields(ctx);
  if (due.statistics) showStatistics(ctx);
  if (due.correction) showCorrection(ctx);
  if (due.barNumber) showBarNumber(ctx);
  if (due.barCount) showBarCount(ctx);
  if (due.timerAndBarTime) showTimerAndBarTime(ctx);
  if (due.barTime) showBarTime(ctx);
  if (due.nominalBarTime) showNominalBarTime(ctx);
  if (due.unitNote) showUnitNote(ctx);
  if (due.direction) showDirection(ctx);
  if (due.amountUnit) showAmountUnit(ctx);
  if (due.mainTempo) showMainTempo(ctx);
  if (due.threshold) showThreshold(ctx);
  if (due.dateLine) showDateLine(ctx);
  if (due.timeLine) showTimeLine(ctx, ctx.stats.lastTimeShown);
  // Shares its place on row 22 with the elapsed time of showTimerAndBarTime; drawn later, the
  // running value wins.
  if (due.runTimer) showRunTimer(ctx);
  // Must follow the suppression notice, which blanks row 17.
  if (due.freeMemory) showFreeMemory(ctx);
}

}  // namespace rhythmate
