#include "main_pages/dos_play_pages.h"

#include <algorithm>
#include <cstdlib>

#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/state_queries.h"

namespace rhythmate {
namespace {

// Rows 2 to 25 hold the beats; a longer bar shows its first ones.
constexpr int kPlayRows = 24;

}  // namespace

void drawDosPage(Context& ctx) {
  selectPage(ctx, kDosVideoPage);
  // Plain grey on black whatever the video type: it has to look like an idle prompt.
  setColours(ctx, 7, 0);
  ctx.pc.text().clear();
  ctx.pc.text().locate(1, 1);  // the prompt sits in the corner, also on a wide screen
  print(ctx, "C:\\>");
  setColours(ctx, 7 + 16, 0);
  print(ctx, "_");
}

void drawPlayPage(Context& ctx) {
  const RhythmModel& rhythm = ctx.rhythm;
  selectPage(ctx, kDosVideoPage);
  applyPreset(ctx, kNormal);
  ctx.pc.text().clear();
  applyPreset(ctx, kContrast);
  at(ctx, 1, 1);
  printNumberPicture(ctx, "│Nr│BtInt│Beat:MBMST###+│RestRests│N*P1│", {ctx.tempo.tempo});

  const int rows = std::min(kPlayRows, rhythm.beatCount);
  for (int beat = 1; beat <= rows; ++beat) {
    applyPreset(ctx, beatIsAccented(ctx, beat) ? kInverse : kNormal);
    at(ctx, beat + 1, 1);
    printNumberPicture(
        ctx, "│##│#####│\\            \\│\\       \\│####│",
        {beat, std::abs(rhythm.beatInterval[beat]), ctx.engine.clickText[clickLevel(ctx, beat)],
         rhythm.beatRestText[beat], rhythm.beatExtraWholeRests[beat]});
  }
  applyPreset(ctx, kNormal);
  // A full table reaches row 25: the page name would cover its last row.
  if (rhythm.beatCount >= kPlayRows) ctx.frame.page.showPageName = false;
}

}  // namespace rhythmate
