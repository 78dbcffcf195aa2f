#include <array>

#include "beat_pages/beat_indicators.h"
#include "beat_pages/pendulum_pages.h"
#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/shared_fields.h"
#include "core/standard_lines.h"
#include "core/state_queries.h"

namespace rhythmate {
namespace {

constexpr int kLowestWeightRow = 12;

// The tempi above which the weight sits one rod row lower; each about 1.19 times the last.
constexpr std::array<int, 11> kWeightThresholds = {38, 45, 54, 64, 76, 90, 107, 127, 151, 180, 214};

int weightRowFor(int tempo) {
  int row = 1;
  for (int threshold : kWeightThresholds) row += tempo > threshold ? 1 : 0;
  return row;
}

}  // namespace

void updateMetronomePage(Context& ctx) {
  if (ctx.engine.finishPending) {
    // The Middle page was not kept up to date during the run: bring it in line before it
    // is shown.
    showPageTempo(ctx, kMiddlePendulumVideoPage);
    moveMiddleWeight(ctx);
    returnToMainPage(ctx);
    const MessageLine& message = ctx.frame.message;
    if (message.shownKey.starts_with(kStandardPage) && message.standardIndex != kPageTitleLine) {
      announcePage(ctx);
    } else {
      writeMessageLine(ctx, kMiddlePendulumVideoPage, kMiddlePendulumVideoPage, 1);
    }
  }
  selectPendulumPage(ctx);
}

void selectPendulumPage(Context& ctx) {
  PageState& page = ctx.frame.page;
  if (isIdleOrFinishing(ctx)) {
    page.visiblePage = kMiddlePendulumVideoPage;
  } else {
    page.visiblePage = ctx.engine.pendulumRight ? kRightPendulumVideoPage : kLeftPendulumVideoPage;
  }
  // Only the shown page changes: the swing is a single flip of the video page.
  selectPage(ctx);
}

void updatePendulumWeight(Context& ctx) {
  PendulumState& pendulum = ctx.pendulum;
  pendulum.weightRow = weightRowFor(ctx.tempo.tempo);
  // During a run the Middle page cannot be seen; it is brought up to date at the finish.
  const int step = isIdleOrFinishing(ctx) ? 1 : 2;
  for (int page = kLeftPendulumVideoPage; page <= kRightPendulumVideoPage; page += step) {
    showPageTempo(ctx, page);
    if (page == kMiddlePendulumVideoPage) {
      moveMiddleWeight(ctx);
    } else if (pendulum.drawnSideWeightRow != pendulum.weightRow) {
      const int old = pendulum.drawnSideWeightRow;
      applyPreset(ctx, kNormal);
      drawSideRod(ctx, old, old == kLowestWeightRow ? kLowestWeightRow : old + 1);
    }
  }
  returnToMainPage(ctx);
  pendulum.drawnSideWeightRow = pendulum.weightRow;
}

void moveMiddleWeight(Context& ctx) {
  PendulumState& pendulum = ctx.pendulum;
  if (pendulum.drawnMiddleWeightRow == pendulum.weightRow) return;
  applyPreset(ctx, kNormal);
  drawMiddleRodRow(ctx, pendulum.drawnMiddleWeightRow);
  drawMiddleRodRow(ctx, pendulum.drawnMiddleWeightRow + 1);
  drawMiddleWeight(ctx);
}

void showPageTempo(Context& ctx, int videoPage) {
  selectPage(ctx, videoPage);
  at(ctx, 24, 12);
  printTempoField(ctx);
}

}  // namespace rhythmate
