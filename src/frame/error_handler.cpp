#include "frame/error_handler.h"

#include "core/context.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "platform/cp437.h"
#include "platform/number_format.h"

namespace rhythmate {

std::string generalErrorHandler(Context& ctx, int errorNumber, int place) {
  std::string line = "Error";
  line += plainNumber(static_cast<float>(errorNumber));
  line += "on line";
  line += plainNumber(static_cast<float>(place));
  line += "; notify author.";
  // Drawing must not fail again: a refused page falls back to what the adapter shows.
  try {
    // A failure in the middle of a page switch: the page written on must be the one shown.
    ctx.frame.page.visiblePageOverride = kNoPageHeld;
    selectPage(ctx, ctx.frame.page.visiblePage);
  } catch (...) {
  }
  applyPreset(ctx, kAlert);
  at(ctx, 25, 1);
  printCodes(ctx, line);
  applyPreset(ctx, kNormal);
  ctx.pc.text().locate(1, 1);
  while (ctx.pc.inkey().empty()) ctx.pc.idleWait();
  return utf8OfCp437(line);
}

}  // namespace rhythmate
