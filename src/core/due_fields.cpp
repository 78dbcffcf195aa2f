/*
 * Runs the installed drawer; with none installed, the marks stay set.
 */
#include "core/due_fields.h"

#include "core/context.h"

namespace rhythmate {

void drawMarkedFields(Context& ctx) {
  if (ctx.due.drawMarked != nullptr) ctx.due.drawMarked(ctx);
}

}  // namespace rhythmate
