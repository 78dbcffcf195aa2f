// The quiet 'DOS' page and the Play page with the note texts of the beats.
#pragma once

namespace rhythmate {

struct Context;

void drawDosPage(Context& ctx);
void drawPlayPage(Context& ctx);

}  // namespace rhythmate
