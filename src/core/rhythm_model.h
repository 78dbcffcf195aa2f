// The rhythm model: the bar as beat intervals in sixteenths, its time signature and the
// per-beat tables that the pages and the bar score fill.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace rhythmate {

inline constexpr int kMaxBeats = 128;  // a longer rhythm line is cut after this many beats
inline constexpr int kSixteenthsPerWhole = 16;

struct RhythmModel {
  std::string rhythmText;
  std::array<int, kMaxBeats + 1> beatInterval{};  // 1..128, 16-bit signed; negative: accented
  int beatCount = 0;
  float barLength = 0;
  int signatureUnit = 4;  // 4, 2 or 1
  // Per-beat tables, index 1..beatCount (index 0 exists but is unused).
  std::vector<std::string> beatLabel = std::vector<std::string>(2);
  std::vector<int> beatRow = std::vector<int>(2);
  std::vector<int> beatColumn = std::vector<int>(2);
  std::vector<std::string> beatRestText = std::vector<std::string>(2);
  std::vector<int> beatExtraWholeRests = std::vector<int>(2);
  bool accentsOn = true;  // whether accents are played and shown
  bool rhythmAccepted = false;
};

}  // namespace rhythmate
