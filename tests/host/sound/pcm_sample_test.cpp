// A sample as a sixteen-bit file holds it: clipped to full scale, rounded to the nearest step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/sound/wav_format.h"

namespace rhythmate::host {
namespace {

TEST(PcmSample, ClipsToFullScaleAndRoundsHalvesToEven) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const struct {
    float sample;
    std::int16_t pcm;
  } cases[] = {
      {0.0f, 0},
      {1.0f, 32767},
      {-1.0f, -32767},
      {1.5f, 32767},
      {-1.5f, -32767},
      {kInfinity, 32767},
      {-kInfinity, -32767},
      {0.5f, 16384},
      {-0.5f, -16384},
      {0.891251f, 29204},
      {1.0f / 32767, 1},
      {0.4f / 32767, 0},
      {std::nanf(""), 32767},
  };
  for (const auto& c : cases) EXPECT_EQ(pcmOf(c.sample), c.pcm) << c.sample;
}

}  // namespace
}  // namespace rhythmate::host
