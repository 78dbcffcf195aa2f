#include "engine/tap_tempo.h"

#include <algorithm>

#include "core/numeric_helpers.h"
#include "core/tap_tempo_state.h"
#include "engine/tempo_control.h"
#include "platform/clock.h"

namespace rhythmate {
namespace {

// Seconds from one tap to the next, across a midnight in between.
float interval(float from, float to) {
  return to < from ? to - from + kSecondsPerDay : to - from;
}

}  // namespace

std::optional<int> addTap(TapTempoState& taps, float now) {
  if (taps.count > 0 && interval(taps.times[taps.count - 1], now) >= kTapSeriesGap) {
    taps.count = 0;
  }
  if (taps.count == kTapsKept) {
    std::shift_left(taps.times.begin(), taps.times.end(), 1);
    --taps.count;
  }
  taps.times[taps.count++] = now;
  if (taps.count < 2) return std::nullopt;

  double sum = 0;
  for (int i = 1; i < taps.count; ++i) sum += interval(taps.times[i - 1], taps.times[i]);
  const double mean = sum / (taps.count - 1);
  // Taps within one clock step read alike: as fast as taps can be, above the upper limit.
  constexpr double kBeyondTop = 256;
  const double tempo = mean > 0 ? std::min(60.0 / mean, kBeyondTop) : kBeyondTop;
  return clampTempoStep(static_cast<int>(roundHalfAway(tempo)));
}

}  // namespace rhythmate
