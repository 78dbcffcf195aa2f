#include "frame/due_fields.h"

#include "beat_pages/rhythm_page.h"
#include "beat_pages/shown_page_due.h"
#include "core/context.h"
#include "main_pages/main_page_due.h"

namespace rhythmate {
namespace {

void drawMarkedFieldsOfPages(Context& ctx) {
  drawMarkedBeatPageFields(ctx);
  drawMarkedMainPageFields(ctx);
}

}  // namespace

void drawDueFields(Context& ctx) {
  // The Rhythm page's head first: where it is marked it was the last thing a command drew, so
  // the Main page's fields meet the colours and the cursor it leaves, as they did.
  drawDueRhythmPageFields(ctx);
  drawDueShownPage(ctx);
  drawDueMainPageFields(ctx);
}

void installMarkedFieldsDrawer(Context& ctx) {
  ctx.due.drawMarked = &drawMarkedFieldsOfPages;
}

}  // namespace rhythmate
