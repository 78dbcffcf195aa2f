// The page-switch command: the function keys bring a page into view.
#pragma once

namespace rhythmate {

struct Context;

// Handles the function key waiting in pendingKey; false when the key is not a page key.
bool switchPage(Context& ctx);

}  // namespace rhythmate
