// The 16-bit sample every file holds: clipped to full scale and rounded to the nearest, halves
// to even, as lrint rounds the scaled value; the silence tests that pass over groups of
// samples agree with comparing each one.
#include "host/sound/wav_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/sound/silent_samples.h"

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

TEST(WavFormat, SilenceIsFoundAsSampleBySampleComparisonsFindIt) {
  std::vector<float> samples(61, 0.0f);
  EXPECT_EQ(soundingSamples(samples.data(), samples.size()), 0u);
  samples[3] = -0.0f;  // silent too
  EXPECT_TRUE(silentGroup(samples.data()));
  EXPECT_EQ(soundingSamples(samples.data(), samples.size()), 0u);
  // One sound in a group, in the last group, in the tail past the groups, and the least
  // float above zero.
  for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{50}, std::size_t{60}}) {
    samples[at] = at == 60 ? std::numeric_limits<float>::denorm_min() : -0.25f;
  }
  EXPECT_FALSE(silentGroup(samples.data()));
  EXPECT_TRUE(silentGroup(samples.data() + 8));
  EXPECT_EQ(soundingSamples(samples.data(), samples.size()), 4u);
  EXPECT_EQ(soundingSamples(samples.data() + 8, 40), 0u);
}

}  // namespace
}  // namespace rhythmate::host
