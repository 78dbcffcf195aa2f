#include "frame/due_fields.h"

#include "pages/main_page_due.h"

namespace rhythmate {

void drawDueFields(Context& ctx) {
  drawDueMainPageFields(ctx);
}

}  // namespace rhythmate
