// Silence found many samples at a time: a track is silent between its clicks, and an hour at
// 192 kHz is 691 million samples, so the track's writer passes over silence in runs
// (compared with zeros by memcmp, which the C library does many bytes at a time) and in
// groups of eight rather than comparing every float.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rhythmate::host {

inline constexpr std::size_t kSilenceGroup = 8;
inline constexpr std::size_t kSilenceRun = 256;

// Whether the eight samples from `at` are all +0 or -0 (as a comparison with 0.0f says),
// read as their bits.
inline bool silentGroup(const float* at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kSilenceGroup; ++i) bits |= std::bit_cast<std::uint32_t>(at[i]);
  return (bits & 0x7FFFFFFFu) == 0;
}

// Whether the kSilenceRun samples from `at` are all +0 (a -0 among them says false: the
// caller then looks at the groups).
inline bool zeroRun(const float* at) {
  // Compared as bytes on purpose: only +0 is all zero bytes.
  static constexpr unsigned char kZeros[kSilenceRun * sizeof(float)] = {};
  return std::memcmp(reinterpret_cast<const unsigned char*>(at), kZeros, sizeof kZeros) == 0;
}

// Whether the kSilenceRun 16-bit samples from `at` are all zero.
inline bool zeroRun(const std::int16_t* at) {
  static constexpr std::int16_t kZeros[kSilenceRun] = {};
  return std::memcmp(at, kZeros, sizeof kZeros) == 0;
}

// The samples that are not silent.
inline std::uint64_t soundingSamples(const float* samples, std::size_t count) {
  std::uint64_t sounding = 0;
  std::size_t i = 0;
  while (i < count) {
    if (i + kSilenceRun <= count && zeroRun(samples + i)) {
      i += kSilenceRun;
    } else if (i + kSilenceGroup <= count) {
      if (!silentGroup(samples + i)) {
        for (std::size_t j = i; j < i + kSilenceGroup; ++j) sounding += samples[j] != 0.0f;
      }
      i += kSilenceGroup;
    } else {
      sounding += samples[i++] != 0.0f;
    }
  }
  return sounding;
}

}  // namespace rhythmate::host
