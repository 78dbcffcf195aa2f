// The WAV file of a rendered track (48 kHz mono 16-bit PCM, as --audio=wav: writes it). The
// samples go to a temporary file beside the track's path, which becomes the track only when
// everything is written: a failed or interrupted render leaves no file under that path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rhythmate::host {

class TrackFile {
 public:
  static constexpr unsigned kSampleRate = 48000;
  // The most frames a WAV file's 32-bit sizes can describe: over 12 hours at 48 kHz.
  static constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 2;
  static constexpr double kMaxSeconds = static_cast<double>(kMaxFrames) / kSampleRate;

  TrackFile(std::string path, unsigned sampleRate);
  ~TrackFile();  // removes the temporary file unless the track was committed
  TrackFile(const TrackFile&) = delete;
  TrackFile& operator=(const TrackFile&) = delete;

  // Creates the temporary file in the track's directory. False when it cannot, or when the
  // track's path holds something a file must not replace (a device, a FIFO, a directory);
  // error() says why (as every other false result does).
  bool create();
  // Appends samples. False once a write has failed or the file is full.
  bool append(const float* samples, std::size_t frames);
  std::uint64_t frames() const { return frames_; }
  // An append was refused because the file would pass kMaxFrames.
  bool full() const { return full_; }
  // Keeps the first `frames` frames, writes the header and renames the file to the track's
  // path, if that still holds nothing or a regular file. False (and no track) when that fails.
  bool commit(std::uint64_t frames);
  // Removes the temporary file.
  void discard();
  const std::string& error() const { return error_; }

 private:
  bool flush();
  bool fail();  // keeps the reason of errno

  std::string path_;
  std::string temporary_;
  unsigned rate_;
  int fd_ = -1;
  std::uint64_t frames_ = 0;   // appended so far
  std::uint64_t flushed_ = 0;  // of which on disk
  std::vector<std::int16_t> buffer_;
  std::string error_;
  bool full_ = false;
};

}  // namespace rhythmate::host
