// The 16-bit sample every file holds: clipped to full scale and rounded to the nearest, halves
// to even, as lrint rounds the scaled value.
#include "host/sound/wav_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rhythmate::host {
namespace {

std::int16_t byLibm(float sample) {
  return static_cast<std::int16_t>(
      std::lrint(std::fmax(-1.0f, std::fmin(1.0f, sample)) * 32767.0f));
}

TEST(WavFormat, EverySampleIsRoundedAsLrintRoundsIt) {
  // Every step of the scale, its halves (where the rounding goes to the even neighbour) and
  // the floats just beside them.
  for (int step = -32768; step <= 32768; ++step) {
    for (const float at : {static_cast<float>(step), step + 0.5f, step - 0.5f}) {
      const float sample = at / 32767.0f;
      for (const float near :
           {sample, std::nextafter(sample, 2.0f), std::nextafter(sample, -2.0f)}) {
        ASSERT_EQ(pcmOf(near), byLibm(near)) << near;
      }
    }
  }
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  for (const float beyond :
       {1.0f, 1.5f, 1e30f, kInfinity, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(pcmOf(beyond), 32767) << beyond;
  }
  for (const float beyond : {-1.0f, -1.5f, -1e30f, -kInfinity}) EXPECT_EQ(pcmOf(beyond), -32767);
  EXPECT_EQ(pcmOf(-0.0f), 0);
  EXPECT_EQ(pcmOf(0.5f / 32767.0f), 0);  // a half: to the even 0
  EXPECT_EQ(pcmOf(1.5f / 32767.0f), 2);  // to the even 2
  EXPECT_EQ(pcmOf(-2.5f / 32767.0f), -2);
}

}  // namespace
}  // namespace rhythmate::host
