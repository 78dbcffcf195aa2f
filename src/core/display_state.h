// State of the rhythm display pages: the Rhythm page layout and the pendulum.
#pragma once

#include <array>
#include <string>

namespace rhythmate {

// The Rhythm page is 40 columns wide and holds the beats in up to seven line groups.
inline constexpr int kRhythmPageColumns = 40;
inline constexpr int kLastLineGroup = 7;

struct RhythmPageState {
  int layoutGroup = 0;        // 1..7 while filling; 0 once the page is full
  int layoutColumnsUsed = 0;  // columns of the current line group already used
  int highlightedBeat = 0;
};

struct PendulumState {
  int weightRow = 8;
  int drawnSideWeightRow = 8;
  int drawnMiddleWeightRow = 8;
  // [set 1 Left, set 2 Right][rod row 1..12], 4 CP437 characters each.
  std::array<std::array<std::string, 13>, 3> rodSegments{};
};

}  // namespace rhythmate
