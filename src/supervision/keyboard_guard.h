// The keyboard guard: drains the keyboard buffer once per pass, folds a run of identical
// keystrokes into one key with a repeat count, and watches for overflow and held keys.
#pragma once

namespace rhythmate {

struct Context;

// Per pass: drains the keyboard buffer into one collected key with its repeat count,
// watching for an overflowing buffer and a key held down.
void guardKeyboard(Context& ctx);
// Hands the collected key to the command dispatch when no key waits there.
void handOverKey(Context& ctx);
// Warns while the keyboard buffer is nearly full; lets the warning go once it drains.
void checkOverflow(Context& ctx);
// Marks a key held down in the corner of the Main page and ends the episode on release.
void trackHeldKey(Context& ctx);
// Asks for a key held down too long to be released.
void nagRelease(Context& ctx);

}  // namespace rhythmate
