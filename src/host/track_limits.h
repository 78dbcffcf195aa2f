// How long a rendered track may be. The options refuse a longer one before anything is
// written; the track file is bound by the same numbers.
#pragma once

#include <cstdint>

namespace rhythmate::host {

inline constexpr unsigned kTrackSampleRate = 48000;
// The most frames a WAV file's 32-bit sizes can describe: over 12 hours at 48 kHz.
inline constexpr std::uint64_t kMaxTrackFrames = (0xFFFFFFFFull - 36) / 2;
inline constexpr double kMaxTrackSeconds = static_cast<double>(kMaxTrackFrames) / kTrackSampleRate;

}  // namespace rhythmate::host
