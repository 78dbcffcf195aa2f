// The quiet 'DOS' page and the Play page with the note texts of the beats.
#pragma once

namespace rhythmate {

struct Context;

// Draws the 'DOS' page, a bare prompt that hides the program, when F3 shows it.
void drawDosPage(Context& ctx);
// Draws the Play page: the note-queue text of each beat (interval, click and rests).
void drawPlayPage(Context& ctx);

}  // namespace rhythmate
