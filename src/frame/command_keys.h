// The command keys: one dispatcher for the key waiting in pendingKey.
#pragma once

#include <string_view>

namespace rhythmate {

struct Context;

// Carries out the command of the key waiting in pendingKey (once per main-loop pass).
void dispatchKey(Context& ctx);
// The waiting key typed one of the characters of set.
bool keyIn(const Context& ctx, std::string_view set);

}  // namespace rhythmate
