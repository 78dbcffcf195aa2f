// The drawing of every page's marked fields, after what changed their values.
#pragma once

namespace rhythmate {

struct Context;

// Each page draws the fields marked for it, the pages in a fixed order.
void drawDueFields(Context& ctx);

}  // namespace rhythmate
