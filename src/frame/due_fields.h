// The drawing of every page's marked fields, after what changed their values.
#pragma once

namespace rhythmate {

struct Context;

// Each page draws the fields marked for it, the pages in a fixed order.
void drawDueFields(Context& ctx);
// Hands the context the drawer of the fields marked Now, which the beat and key work reach
// at their check points: the pages' own drawing, the beat pages first.
void installMarkedFieldsDrawer(Context& ctx);

}  // namespace rhythmate
