// The command keys: one dispatcher for the key waiting in pendingKey.
#pragma once

namespace rhythmate {

struct Context;

void dispatchKey(Context& ctx);
void consumeKey(Context& ctx);

}  // namespace rhythmate
