/*
 * Paints the pendulum at text cells worked out from a rod row number: the side pages slant one
 * column per row in opposite directions, the middle one stays at column 19. The side functions
 * take their direction from the active page, so it must be selected before they run.
 */
#include "beat_pages/pendulum_pages.h"

#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/page_text.h"
#include "core/screen.h"

namespace rhythmate {
namespace {

bool leftPageActive(const Context& ctx) {
  return ctx.frame.page.activePage == kLeftPendulumVideoPage;
}

// Column of rod row r (or of the weight at row r) on the active side page.
int sideColumn(const Context& ctx, int r) {
  // Row 1 starts at column 4 on the left page and 34 on the right, row 12 at 15 and 23.
  return leftPageActive(ctx) ? r + 3 : 35 - r;
}

}  // namespace

void drawSidePendulumPage(Context& ctx) {
  paintPageText(ctx, ctx.frame.page.activePage);
  ctx.texts.rewind(TextMark::Picture);
  drawSideRod(ctx, 1, 12);
  stampVersionAndDate(ctx);
  returnToMainPage(ctx);
}

void drawSideRod(Context& ctx, int first, int last) {
  const auto& segments = ctx.pendulum.rodSegments[leftPageActive(ctx) ? 1 : 2];
  for (int r = first; r <= last; ++r) {
    at(ctx, r + 4, sideColumn(ctx, r));
    printCodes(ctx, segments[r]);
  }
  int weight = ctx.pendulum.weightRow;
  int weightColumn = leftPageActive(ctx) ? weight + 4 : 35 - weight;
  printAt(ctx, weight + 4, weightColumn, "███");
  // At row 12 the weight stays one line high, ending level with the rod's last row.
  if (weight != 12) printAt(ctx, weight + 5, weightColumn, "███");
}

void drawMiddleRodRow(Context& ctx, int rodRow) {
  printAt(ctx, rodRow + 3, 19, "-││-");
}

void drawMiddleWeight(Context& ctx) {
  int weight = ctx.pendulum.weightRow;
  printAt(ctx, weight + 3, 19, "▐██▌");
  printAt(ctx, weight + 4, 19, "▐██▌");
  ctx.pendulum.drawnMiddleWeightRow = weight;
}

}  // namespace rhythmate
