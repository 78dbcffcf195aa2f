#include "beat_pages/rhythm_page_layout.h"

#include <string>

#include "beat_pages/rhythm_page.h"
#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/time_signature.h"

namespace rhythmate {

namespace {

void selectRhythmPage(Context& ctx) {
  selectPage(ctx, kRhythmVideoPage);
}

// A rule of 40 copies of one character.
void printRule(Context& ctx, int row, std::string_view character) {
  std::string rule;
  for (int i = 0; i < kRhythmPageColumns; ++i) rule += character;
  printAt(ctx, row, 1, rule);
}

}  // namespace

void drawRhythmPage(Context& ctx) {
  if (ctx.frame.noVideoPages) return;
  selectRhythmPage(ctx);
  applyPreset(ctx, kNormal);
  ctx.pc.text().clear();

  applyPreset(ctx, kContrast);
  printAt(ctx, 1, 1, "F1: Help ");
  printAt(ctx, 2, 1, "F10:Main ");
  applyPreset(ctx, kNormal);
  printAt(ctx, 1, 10, "║TimeSign: ");
  showTimeSignature(ctx);
  at(ctx, 1, 31);
  printNumberPicture(ctx, "Beats: ###", ctx.rhythm.beatCount);
  printAt(ctx, 2, 10, "║Tempo:");
  printAt(ctx, 2, 22, "Bar:");
  printRule(ctx, 3, "═");
  printAt(ctx, 3, 10, "╩");
  printAt(ctx, 4, 1, "Beat number:");
  printAt(ctx, 5, 1, "Beat length:");
  applyPreset(ctx, kLabel);
  printAt(ctx, 9, 3, "(Accented beats displayed brightly)");
  printAt(ctx, 12, 1, "(Auto-changing tempo displayed brightly)");
  printAt(ctx, 15, 5, "(Tempo in crotchets per minute)");
  printAt(ctx, 18, 10, "(Beat length in 16ths)");
  printAt(ctx, 21, 1, "Rest of page reserved for more beats/bar");
  applyPreset(ctx, kNormal);
  printAt(ctx, 24, 5, "SPACE: START/FINISH/RESET/CANCEL");
  returnToMainPage(ctx);

  ctx.engine.statusText = "  Pause  ";
  showStatus(ctx);
}

void drawRhythmLayout(Context& ctx) {
  if (ctx.frame.noVideoPages) return;
  drawRhythmPage(ctx);
  const RhythmModel& rhythm = ctx.rhythm;
  const RhythmPageState& layout = ctx.rhythmPage;
  selectRhythmPage(ctx);
  // Each line group after the first begins with a thin rule; a full page began an eighth
  // group before it found no room, and its rule stands on row 24.
  const int groupsBegun = layout.layoutGroup == 0 ? kLastLineGroup + 1 : layout.layoutGroup;
  for (int group = 2; group <= groupsBegun; ++group) printRule(ctx, 3 * group, "─");
  for (int beat = 1; beat <= rhythm.beatCount; ++beat) {
    const int group = rhythm.beatRow[beat];
    if (group == 0) continue;  // beyond a full page
    const bool marked = beat == 1 || rhythm.beatInterval[beat] < 0;
    applyPreset(ctx, marked ? kContrast : kLabel);
    printAt(ctx, 3 * group + 1, rhythm.beatColumn[beat], std::to_string(beat % 10));
    applyPreset(ctx, kNormal);
    printAt(ctx, 3 * group + 2, rhythm.beatColumn[beat], rhythm.beatLabel[beat]);
  }
  // The double rule below the last line group, once the whole line is accepted.
  applyPreset(ctx, kNormal);
  if (rhythm.rhythmAccepted && layout.layoutGroup > 0) {
    printRule(ctx, 3 * layout.layoutGroup + 3, "═");
  }
  returnToMainPage(ctx);
}

}  // namespace rhythmate
