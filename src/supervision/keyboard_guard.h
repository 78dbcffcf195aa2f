// The keyboard guard: drains the keyboard buffer once per pass, folds a run of identical
// keystrokes into one key with a repeat count, and watches for overflow and held keys.
#pragma once

namespace rhythmate {

struct Context;

void guardKeyboard(Context& ctx);
void handOverKey(Context& ctx);
void checkOverflow(Context& ctx);
void trackHeldKey(Context& ctx);
void nagRelease(Context& ctx);

}  // namespace rhythmate
