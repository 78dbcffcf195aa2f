/*
 * Empties the waiting-key slot, so keyIn matches nothing until another key arrives.
 */
#include "core/pending_key.h"

#include "core/context.h"

namespace rhythmate {

void consumeKey(Context& ctx) {
  ctx.frame.keys.pendingKey.clear();
}

}  // namespace rhythmate
