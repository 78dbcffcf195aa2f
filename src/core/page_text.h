// The fixed pages' text: painted from the text stream, and the version and release date
// stamped on their banners.
#pragma once

namespace rhythmate {

struct Context;

// Paints the next 24 items of the text stream on video page p (output stays on p).
void paintPageText(Context& ctx, int page);
// The version from column 28 of a banner's row and the release date from column 27 of the
// row below; the pendulum pages' banner is on row 19.
void stampVersionAndDate(Context& ctx, int row = 19);

}  // namespace rhythmate
