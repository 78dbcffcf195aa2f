// How long a rendered track may be, and the sample rates a file may have. The options refuse
// a longer track before anything is written; the track file is bound by the same numbers.
#pragma once

#include <cstdint>

namespace rhythmate::host {

// The rates a track or a recording may be written at, and the rate without --rate.
inline constexpr unsigned kDefaultTrackRate = 48000;
inline constexpr unsigned kLeastTrackRate = 22050;
inline constexpr unsigned kMostTrackRate = 192000;
// The most frames a WAV file's 32-bit sizes can describe: over 12 hours at 48 kHz. A FLAC
// track keeps the same limit, so every track can also be had as a WAV file.
inline constexpr std::uint64_t kMaxTrackFrames = (0xFFFFFFFFull - 36) / 2;
// The longest track at a rate: as many frames at any rate, so fewer seconds at a higher one.
constexpr double maxTrackSeconds(unsigned rate) {
  return static_cast<double>(kMaxTrackFrames) / rate;
}
inline constexpr double kMaxTrackSeconds = maxTrackSeconds(kDefaultTrackRate);

}  // namespace rhythmate::host
