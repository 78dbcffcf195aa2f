// Start-up: probing the console, the program-wide state, the start page, the text tables,
// the video type and the painting of the fixed pages.
#pragma once

namespace rhythmate {

struct Context;

// Runs start-up up to the hand-over to the rhythm entry.
void startUp(Context& ctx);
// Paints the next 24 items of the text stream on video page p (output stays on p).
void paintPageText(Context& ctx, int page);
// The version from column 28 of a banner's row and the release date from column 27 of the
// row below; the pendulum pages' banner is on row 19.
void stampVersionAndDate(Context& ctx, int row = 19);

}  // namespace rhythmate
