// The small pendulum of the Main page (rows 22 and 23, columns 14 to 21), coloured by the
// accent of the beat shown.
#pragma once

namespace rhythmate {

struct Context;

// Draws the Main page's small pendulum for the beat shown, in the accent colour when accented.
void drawMiniPendulum(Context& ctx);

}  // namespace rhythmate
