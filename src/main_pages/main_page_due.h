// The Main page's marked fields, drawn from the state they show.
#pragma once

namespace rhythmate {

struct Context;

// Draws each marked field of the Main page, in a fixed order, and clears its mark.
void drawDueMainPageFields(Context& ctx);

}  // namespace rhythmate
