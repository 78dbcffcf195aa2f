// The Main page's marked fields, drawn from the state they show.
#pragma once

namespace rhythmate {

struct Context;

// Draws each marked field of the Main page, in a fixed order, and clears its mark.
void drawDueMainPageFields(Context& ctx);
// Draws each field the beat and key work marked Now on the Main page, in a fixed order, and
// clears its mark; at the check point that follows the marks.
void drawMarkedMainPageFields(Context& ctx);

}  // namespace rhythmate
