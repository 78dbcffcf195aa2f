/*
 * Paints 24 rows from the text stream's current position, which the caller must have set.
 */
#include "core/page_text.h"

#include "core/context.h"
#include "core/page_switching.h"
#include "core/screen.h"

namespace rhythmate {

void paintPageText(Context& ctx, int page) {
  selectPage(ctx, page);
  ctx.pc.text().clear();
  for (int row = 1; row <= 24; ++row) {
    at(ctx, row, 1);
    printCodes(ctx, ctx.texts.next());
  }
}

// Columns 28 and 27 are where the placeholders V.vv and dd/mm-yy begin.
void stampVersionAndDate(Context& ctx, int row) {
  printAt(ctx, row, 28, kVersionText);
  printAt(ctx, row + 1, 27, kReleaseDate);
}

}  // namespace rhythmate
