// The command keys: one dispatcher for the key waiting in pendingKey.
#pragma once

namespace rhythmate {

struct Context;

// Carries out the command of the key waiting in pendingKey (once per main-loop pass).
void dispatchKey(Context& ctx);

}  // namespace rhythmate
