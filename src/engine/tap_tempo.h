// Tap tempo: the tempo a series of taps sets, from the PC clock readings of the taps.
#pragma once

#include <optional>

namespace rhythmate {

struct TapTempoState;

// A series ends when two taps lie this far apart or more; the next tap starts a new one.
inline constexpr float kTapSeriesGap = 2.0f;

// Adds a tap read at `now` (seconds on the PC clock, across a midnight between taps) to the
// series. From the second tap on, returns the tempo of the mean of the last four intervals
// (fewer while the series is shorter), rounded halves away from zero and kept within
// 31..256 like a tempo key's step, so that applyTempo clamps it and marks it at a limit;
// the first tap of a series sets no tempo.
std::optional<int> addTap(TapTempoState& taps, float now);

}  // namespace rhythmate
