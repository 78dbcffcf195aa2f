// The Main page: its fixed text, the run-state panel and the time signature field.
#pragma once

namespace rhythmate {

struct Context;

void drawMainPage(Context& ctx);
// The full panel (hint lines, name, caption); the short form skips the hint lines.
void drawStatePanel(Context& ctx, bool shortForm = false);
void drawStateLine2(Context& ctx);
// Redraws the live fields of the status column: bar number and statistics while a run
// shows them, the mini pendulum, and the tempo correction when it is on.
void refreshMainFields(Context& ctx);

}  // namespace rhythmate
