/*
 * Draws the fixed text of the Rhythm page, then places the beats one call at a time in rising
 * order, and last rules off the bottom. The place reached is carried between calls in layoutGroup
 * and layoutColumnsUsed, which drawRhythmPage does not set. Each step selects the Rhythm page's
 * video page and goes back to the Main page when done.
 */
#include "display/rhythm_page_layout.h"

#include <string>

#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/time_signature.h"
#include "display/rhythm_page.h"

namespace rhythmate {

namespace {

constexpr int kLastLineGroup = 7;
constexpr int kPageColumns = 40;

void selectRhythmPage(Context& ctx) {
  selectPage(ctx, kRhythmVideoPage);
}

// A rule of 40 copies of one character.
void printRule(Context& ctx, int row, std::string_view character) {
  std::string rule;
  // The rule characters take several bytes in UTF-8, so they are appended as strings, not as
  // single chars.
  for (int i = 0; i < kPageColumns; ++i) rule += character;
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
  // The hints stand on rows divisible by 3, where the group rules go: group 3's rule replaces the
  // one on row 9 whole.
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

void layoutRhythmBeat(Context& ctx, int beat) {
  RhythmModel& rhythm = ctx.rhythm;
  RhythmPageState& layout = ctx.rhythmPage;
  selectRhythmPage(ctx);

  std::string label = std::to_string(rhythm.beatInterval[beat]);
  rhythm.beatLabel[beat] = label;
  // A label may end in column 40: with 38 columns used, "12" still fits, with 39 it opens a new
  // group.
  if (static_cast<int>(label.size()) + layout.layoutColumnsUsed > kPageColumns) {
    ++layout.layoutGroup;
    layout.layoutColumnsUsed = 0;
    printRule(ctx, 3 * layout.layoutGroup, "─");
  }

  if (layout.layoutGroup > kLastLineGroup) {
    // The page is full: the remaining beats sound but have no place on it.
    layout.layoutGroup = 0;
    // Row 0 marks a beat without a place. No further beat may be laid out after this, as group 0
    // would put it on head rows 1 and 2.
    for (int j = beat; j <= rhythm.beatCount; ++j) rhythm.beatRow[j] = 0;
  } else {
    int group = layout.layoutGroup;
    rhythm.beatRow[beat] = group;
    rhythm.beatColumn[beat] = layout.layoutColumnsUsed + 1;
    bool marked = beat == 1 || rhythm.beatInterval[beat] < 0;
    applyPreset(ctx, marked ? kContrast : kLabel);
    // Only the last digit, so that beat 12 shows 2 and stays within a one-character label.
    printAt(ctx, 3 * group + 1, rhythm.beatColumn[beat], std::to_string(beat % 10));
    applyPreset(ctx, kNormal);
    printAt(ctx, 3 * group + 2, rhythm.beatColumn[beat], label);
    layout.layoutColumnsUsed += static_cast<int>(label.size()) + 1;
  }
  returnToMainPage(ctx);
}

void closeRhythmLayout(Context& ctx) {
  selectRhythmPage(ctx);
  applyPreset(ctx, kNormal);
  // Group 2 fills rows 7 and 8, so its closing rule goes on row 9.
  printRule(ctx, 3 * ctx.rhythmPage.layoutGroup + 3, "═");
  returnToMainPage(ctx);
}

}  // namespace rhythmate
