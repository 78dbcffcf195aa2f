// The names of the six colour presets that the video type fills and every page writes in.
#pragma once

namespace rhythmate {

// The colour presets by their use on the Main page. A stored preset (a message's, a
// run-state row's) may be negative: the same colours with a blinking foreground.
enum Preset : int {
  kNormal = 1,
  kAlert = 2,
  kInverse = 3,
  kHighlight = 4,
  kContrast = 5,
  kLabel = 6,
};
// The preset with a blinking foreground, as a message or a table row stores it.
constexpr Preset blinking(Preset preset) {
  return static_cast<Preset>(-preset);
}

}  // namespace rhythmate
