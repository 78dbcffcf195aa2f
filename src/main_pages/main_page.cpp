// The Main page: its fixed text (painted after every rhythm entry), the run-state panel of
// the status column and the time signature at the head of the statistics box. The other
// live fields are in main_page_fields.cpp, drawn when the owners of their values mark them.
#include "main_pages/main_page.h"

#include <string>

#include "core/context.h"
#include "core/frame_state.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/page_text.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "core/text_stream.h"
#include "core/time_signature.h"
#include "main_pages/main_page_fields.h"

namespace rhythmate {
namespace {

// The run-state name sits in the status column, columns 14 to 21, above its caption.
constexpr int kPanelColumn = 14;
constexpr int kPanelWidth = 8;
constexpr int kLastNameColumn = 20;

// The row the panel shows. During a count-in the run says so under its name, with the hints
// of the state whose SPACE cancels at once, as SPACE does then.
RunStateRow shownStateRow(const Context& ctx) {
  const EngineState& engine = ctx.engine;
  RunStateRow row = engine.runStateTable[engine.runState];
  if (engine.runState != Run || !engine.countingIn) return row;
  const RunStateRow& cancelling = engine.runStateTable[Reset];
  row.caption = "count-in";
  row.captionStyle = row.nameStyle;
  row.hint1 = cancelling.hint1;
  row.hint2 = cancelling.hint2;
  row.hintStyle = cancelling.hintStyle;
  return row;
}

}  // namespace

void drawMainPage(Context& ctx) {
  ctx.texts.rewind(TextMark::MainText);
  paintPageText(ctx, kMainVideoPage);
  returnToMainPage(ctx);
  // The repaint has wiped the time of day and the activity indicator: draw them afresh
  // on the next pass instead of waiting for the next second or phase.
  ctx.stats.lastTimeShown.clear();
  ctx.stats.runningPhaseDrawn = 0;
  ctx.stats.stoppedPhaseDrawn = 0;
  stampVersionAndDate(ctx, 1);
  drawStatePanel(ctx, /*shortForm=*/true);
  showSoundSetting(ctx);
  showDigitMode(ctx);
  at(ctx, 15, 33);
  showTimeSignature(ctx);
  showBeatsLine(ctx);
  showUnitNote(ctx);
  at(ctx, 1, 1);
}

void drawStatePanel(Context& ctx, bool shortForm) {
  const RunStateRow row = shownStateRow(ctx);
  if (!shortForm) {
    applyPreset(ctx, row.hintStyle);
    at(ctx, 11, 1);
    printCodes(ctx, row.hint1);
    at(ctx, 12, 1);
    printCodes(ctx, row.hint2);
  }
  ctx.engine.panelRedrawDue = false;

  // The name centred over the eight columns, led by "─", the rest blanked.
  const int nameLength = static_cast<int>(row.name.size());
  const int lead = nameLength < kPanelWidth ? (kPanelWidth - nameLength) / 2 : 0;
  applyPreset(ctx, kNormal);
  at(ctx, 11, kPanelColumn);
  for (int i = 0; i < lead; ++i) print(ctx, "─");
  applyPreset(ctx, row.nameStyle);
  printCodes(ctx, row.name);
  applyPreset(ctx, kNormal);
  const int blanks = kLastNameColumn - (kPanelColumn + lead + nameLength) + 1;
  if (blanks > 0) printCodes(ctx, std::string(blanks, ' '));
  drawStateLine2(ctx);
}

void drawStateLine2(Context& ctx) {
  const RunStateRow row = shownStateRow(ctx);
  at(ctx, 12, kPanelColumn);
  applyPreset(ctx, row.captionStyle);
  printCodes(ctx, row.caption);
  applyPreset(ctx, kNormal);
}

void refreshMainFields(Context& ctx) {
  const bool running = !isIdle(ctx);
  // The statistics start with the run's first bar: a count-in leaves them as they stand.
  if (running && !ctx.engine.countingIn && liveStatsOnMainPage(ctx)) {
    at(ctx, 16, 23);
    showBarNumber(ctx);
    showStatistics(ctx);
  }
  drawMiniPendulum(ctx);
  if (running && ctx.autoTempo.correctionOn) showCorrection(ctx);
}

}  // namespace rhythmate
