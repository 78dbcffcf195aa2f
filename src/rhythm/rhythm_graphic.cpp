/*
 * Scales the running sum of the intervals to 80 half-character steps and cuts a half-block gap
 * where each beat ends. It needs an accepted rhythm, whose intervals are all nonzero, because it
 * divides by barLength.
 */
#include "rhythm/rhythm_graphic.h"

#include <cmath>
#include <cstdlib>

#include "core/context.h"
#include "core/standard_lines.h"
#include "core/standard_messages.h"

namespace rhythmate {

namespace {

constexpr char kFullBlock = static_cast<char>(219);
constexpr char kLeftHalfBlock = static_cast<char>(221);
constexpr char kRightHalfBlock = static_cast<char>(222);
constexpr int kGraphicWidth = 40;

}  // namespace

std::string rhythmGraphicOf(const RhythmModel& rhythm) {
  std::string picture(kGraphicWidth, kFullBlock);
  // x counts half-character steps (1..81) in single precision, as the bar is drawn.
  float x = 1;
  for (int i = 1; i <= rhythm.beatCount; ++i) {
    float step = static_cast<float>(std::abs(rhythm.beatInterval[i])) * 80.0f / rhythm.barLength;
    // "4 4 4 4" has steps of 20, so x becomes 21, 41, 61 and 81, and the gaps fall in characters
    // 10, 20, 30 and 40.
    x = x + step;
    int p = static_cast<int>(std::nearbyint(x));  // halves to even
    int character = p / 2;
    // A very short first interval can leave p at 1, which would index before the picture.
    if (p > 1 && character <= kGraphicWidth) {
      bool evenWhole = x == std::floor(x) && std::fmod(x, 2.0f) == 0.0f;
      picture[character - 1] = evenWhole ? kRightHalfBlock : kLeftHalfBlock;
    }
  }
  return picture;
}

void drawRhythmGraphic(Context& ctx) {
  ctx.frame.standardLines[kBarPictureLine] = rhythmGraphicOf(ctx.rhythm);
  ctx.frame.message.standardIndex = 0;
  nextStandardMessage(ctx);
}

}  // namespace rhythmate
