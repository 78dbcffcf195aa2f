// The WAV layout both the live recording and the rendered track write: a 44-byte header for
// mono 16-bit PCM and the samples as 16-bit values, so the two files hold the same bytes for
// the same sound.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rhythmate::host {

inline constexpr std::size_t kWavHeaderBytes = 44;
// Where the two chunk sizes stand in the header; a growing file rewrites them.
inline constexpr std::size_t kWavRiffSizeAt = 4;
inline constexpr std::size_t kWavDataSizeAt = 40;

// Stores a 16-bit value little-endian at `at`.
inline void putLittleEndian16(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// Stores a 32-bit value little-endian at `at`.
inline void putLittleEndian32(unsigned char* at, std::uint32_t value) {
  putLittleEndian16(at, value & 0xFFFF);
  putLittleEndian16(at + 2, value >> 16);
}

// Fills the header of a mono 16-bit PCM file at `rate` whose data chunk holds `dataBytes`;
// when a file is opened (with no data yet) and when its size is final.
inline void fillWavHeader(unsigned char (&header)[kWavHeaderBytes], std::uint32_t rate,
                          std::uint32_t dataBytes) {
  std::memcpy(header, "RIFF", 4);
  putLittleEndian32(header + kWavRiffSizeAt, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putLittleEndian32(header + 16, 16);  // format chunk size
  putLittleEndian16(header + 20, 1);   // PCM
  putLittleEndian16(header + 22, 1);   // mono
  putLittleEndian32(header + 24, rate);
  putLittleEndian32(header + 28, rate * 2);  // bytes per second
  putLittleEndian16(header + 32, 2);         // bytes per frame
  putLittleEndian16(header + 34, 16);        // bits per sample
  std::memcpy(header + 36, "data", 4);
  putLittleEndian32(header + kWavDataSizeAt, dataBytes);
}

// A sample as 16-bit PCM, clipped to full scale (NaN as full scale up) and rounded to the
// nearest, halves to even, as lrint does; for every sample written to a file. Inline
// arithmetic rather than calls into libm: a long track at a high rate has many samples.
inline std::int16_t pcmOf(float sample) {
  const float clipped = sample < 1.0f ? (sample > -1.0f ? sample : -1.0f) : 1.0f;
  const float scaled = clipped * 32767.0f;
  // Adding 1.5 * 2^23 leaves the value rounded to a whole number (in the float's rounding,
  // to nearest, halves to even) in the low bits of the sum.
  constexpr float kRounder = 12582912.0f;
  const float rounded = scaled + kRounder;
  return static_cast<std::int16_t>(std::bit_cast<std::int32_t>(rounded) -
                                   std::bit_cast<std::int32_t>(kRounder));
}

}  // namespace rhythmate::host
