#include "frame/due_fields.h"

#include "display/rhythm_page.h"
#include "display/shown_page_due.h"
#include "pages/main_page_due.h"

namespace rhythmate {

void drawDueFields(Context& ctx) {
  // The Rhythm page's head first: where it is marked it was the last thing a command drew, so
  // the Main page's fields meet the colours and the cursor it leaves, as they did.
  drawDueRhythmPageFields(ctx);
  drawDueShownPage(ctx);
  drawDueMainPageFields(ctx);
}

}  // namespace rhythmate
