// The taps of the tap-tempo key: the PC clock readings of the series being tapped.
#pragma once

#include <array>

namespace rhythmate {

// The tempo follows the mean of the last four intervals, so five taps are all it keeps.
inline constexpr int kTapsKept = 5;

struct TapTempoState {
  std::array<float, kTapsKept> times{};  // seconds on the PC clock, oldest first
  int count = 0;                         // taps of the series kept in times
};

}  // namespace rhythmate
