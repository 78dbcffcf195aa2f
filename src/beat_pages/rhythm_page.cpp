#include "beat_pages/rhythm_page.h"

#include <string_view>

#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/shared_fields.h"
#include "core/state_queries.h"

namespace rhythmate {
namespace {

// A field of the Rhythm page's head, written from whichever page is in view.
void writeOnRhythmPage(Context& ctx, int row, int column, std::string_view codes, Preset preset) {
  if (ctx.frame.noVideoPages) return;
  selectPage(ctx, kRhythmVideoPage);
  applyPreset(ctx, preset);
  at(ctx, row, column);
  printCodes(ctx, codes);
  returnToMainPage(ctx);
}

// Row of a beat's length label on the page.
int labelRow(const Context& ctx, int beat) {
  return 3 * ctx.rhythm.beatRow[beat] + 2;
}

void printLabel(Context& ctx, int beat) {
  printAt(ctx, labelRow(ctx, beat), ctx.rhythm.beatColumn[beat], ctx.rhythm.beatLabel[beat]);
}

// The colour of the beat number in the head.
void applyBeatNumberColour(Context& ctx) {
  const EngineState& engine = ctx.engine;
  if (engine.beatStepLate) {
    applyPreset(ctx, kAlert);
  } else if (ctx.rhythm.beatCount == 1) {
    singleBeatStyle(ctx);
  } else if (!engine.finishPending && beatIsAccented(ctx, engine.currentBeat)) {
    applyPreset(ctx, kInverse);
  } else if (engine.runState == Finish) {
    applyPreset(ctx, kContrast);
  } else if (engine.runState == Reset) {
    applyPreset(ctx, kHighlight);
  } else {
    applyPreset(ctx, kNormal);
  }
}

// The head's bar and beat numbers and the lit label; output is on the Rhythm page.
void updateRhythmFields(Context& ctx) {
  const EngineState& engine = ctx.engine;
  const RhythmModel& rhythm = ctx.rhythm;
  int& highlighted = ctx.rhythmPage.highlightedBeat;
  const int beat = engine.currentBeat;

  // A missed bar start shows in the bar number until the next one is caught.
  if (ctx.stats.missedTimingAge <= kTimingJustMissed) applyPreset(ctx, kAlert);
  if (beat == 1 || ctx.frame.page.visiblePageOverride != kNoPageHeld) {
    at(ctx, 2, 26);
    ctx.pc.text().writeNumber(engine.barNumber);
  }
  applyPreset(ctx, kNormal);
  if (beat == highlighted && rhythm.beatCount > 1 && !engine.finishPending) return;

  applyBeatNumberColour(ctx);
  if (!engine.finishPending) {
    at(ctx, 2, 38);
    printNumberPicture(ctx, "###", beat);
  }

  if (highlighted != beat && highlighted > 0 && rhythm.beatRow[highlighted] > 0) {
    applyPreset(ctx, kNormal);
    printLabel(ctx, highlighted);
  }
  if (engine.finishPending) {
    highlighted = 0;
    return;
  }

  if (rhythm.beatRow[beat] > 0) {
    if (rhythm.beatCount == 1) {
      singleBeatStyle(ctx);
    } else {
      applyPreset(ctx, beatIsAccented(ctx, beat) ? kHighlight : kInverse);
    }
    printLabel(ctx, beat);
    highlighted = beat;
  } else {
    highlighted = 0;  // beats beyond a full page sound without a place to light
  }
}

}  // namespace

void updateRhythmPage(Context& ctx) {
  if (ctx.frame.noVideoPages) return;
  selectPage(ctx, kRhythmVideoPage);
  updateRhythmFields(ctx);
  returnToMainPage(ctx);
}

void refreshRhythmPage(Context& ctx) {
  if (!isIdle(ctx)) updateRhythmPage(ctx);
}

void showStatus(Context& ctx) {
  writeOnRhythmPage(ctx, 2, 32, ctx.engine.statusText, kAlert);
}

void drawDueRhythmPageFields(Context& ctx) {
  RhythmPageDue& due = ctx.due.rhythmPage;
  // Clears the old bar number in the head and labels the beat number field.
  if (due.beatLabel) writeOnRhythmPage(ctx, 2, 27, "     Beat:    ", kNormal);
  if (due.statusText) showStatus(ctx);
  due = RhythmPageDue{};
}

}  // namespace rhythmate
