// Silence found eight samples at a time: a track is silent between its clicks, and an hour
// at 192 kHz is 691 million samples, so the writers and the simulated host pass over silence
// in groups rather than comparing every float.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace rhythmate::host {

inline constexpr std::size_t kSilenceGroup = 8;

// Whether the eight samples from `at` are all +0 or -0 (as a comparison with 0.0f says),
// read as their bits.
inline bool silentGroup(const float* at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kSilenceGroup; ++i) bits |= std::bit_cast<std::uint32_t>(at[i]);
  return (bits & 0x7FFFFFFFu) == 0;
}

// The samples that are not silent.
inline std::uint64_t soundingSamples(const float* samples, std::size_t count) {
  std::uint64_t sounding = 0;
  std::size_t i = 0;
  for (; i + kSilenceGroup <= count; i += kSilenceGroup) {
    if (silentGroup(samples + i)) continue;
    for (std::size_t j = 0; j < kSilenceGroup; ++j) sounding += samples[i + j] != 0.0f;
  }
  for (; i < count; ++i) sounding += samples[i] != 0.0f;
  return sounding;
}

}  // namespace rhythmate::host
