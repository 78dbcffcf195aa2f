#include "platform/note_timeline.h"

#include <cmath>

namespace rhythmate {

void NoteTimeline::restart() {
  for (int i = 0; i < usedCount_; ++i) {
    remainder_[usedTempi_[i]] = 0;
    used_[usedTempi_[i]] = false;
  }
  usedCount_ = 0;
  wholeFrames_ = 0;
}

std::uint64_t NoteTimeline::offsetAfter(int tempo, int units) const {
  const std::uint64_t denominator = 64u * static_cast<std::uint64_t>(tempo);
  const std::uint64_t numerator =
      15u * static_cast<std::uint64_t>(rate_) * static_cast<std::uint64_t>(units) +
      remainder_[tempo];
  std::uint64_t whole = wholeFrames_ + numerator / denominator;
  // The fractions are each below one frame; with a single tempo in the run the sum is one
  // correctly rounded division, so the rounding is exact; with several it is off by far
  // less than a millionth of a frame.
  double fraction = static_cast<double>(numerator % denominator) / static_cast<double>(denominator);
  for (int i = 0; i < usedCount_; ++i) {
    const int t = usedTempi_[i];
    if (t != tempo) fraction += static_cast<double>(remainder_[t]) / (64.0 * t);
  }
  return whole + static_cast<std::uint64_t>(std::floor(fraction + 0.5));
}

void NoteTimeline::add(int tempo, int units) {
  const std::uint64_t denominator = 64u * static_cast<std::uint64_t>(tempo);
  const std::uint64_t numerator =
      15u * static_cast<std::uint64_t>(rate_) * static_cast<std::uint64_t>(units) +
      remainder_[tempo];
  wholeFrames_ += numerator / denominator;
  remainder_[tempo] = static_cast<std::uint32_t>(numerator % denominator);
  if (!used_[tempo]) {
    used_[tempo] = true;
    usedTempi_[usedCount_++] = static_cast<std::uint8_t>(tempo);
  }
}

}  // namespace rhythmate
