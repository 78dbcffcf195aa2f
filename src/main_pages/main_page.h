// The Main page: its fixed text, the run-state panel and the time signature field.
#pragma once

namespace rhythmate {

struct Context;

// Paints the Main page's fixed text and its fields after each rhythm entry.
void drawMainPage(Context& ctx);
// The full panel (hint lines, name, caption); the short form skips the hint lines.
void drawStatePanel(Context& ctx, bool shortForm = false);
// Redraws only the run-state caption (row 12), after the trap mode changed.
void drawStateLine2(Context& ctx);
// Redraws the live fields of the status column: bar number and statistics while a run
// shows them, the mini pendulum, and the tempo correction when it is on.
void refreshMainFields(Context& ctx);

}  // namespace rhythmate
