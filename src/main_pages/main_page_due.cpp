#include "main_pages/main_page_due.h"

#include "core/context.h"
#include "main_pages/main_page.h"
#include "main_pages/main_page_fields.h"

namespace rhythmate {

void drawDueMainPageFields(Context& ctx) {
  MainPageDue& due = ctx.due.mainPage;
  if (due.stateCaption) drawStateLine2(ctx);
  if (due.miniPendulum) drawMiniPendulum(ctx);
  if (due.accentField) showAccentStatus(ctx);
  if (due.amount) showAmount(ctx);
  if (due.digitMode) showDigitMode(ctx);
  if (due.correctionLabel) showCorrectionLabel(ctx);
  due = MainPageDue{};
}

}  // namespace rhythmate
