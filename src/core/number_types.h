// Number types whose width is behaviour, named so that no one widens them by accident.
#pragma once

namespace rhythmate {

// A single-precision real. The bar timing figures, the bar counts and the tempo keys'
// products are computed and stored in single precision: the rounding that brings shows in
// the figures on screen and decides the tempo a key gives, so double would change both.
using Single = float;

}  // namespace rhythmate
