// The file of a rendered track: a mono 16-bit PCM WAV file (as --audio=wav: writes it), or
// a FLAC file of the same samples when the path ends in .flac. The samples go to a file
// without a name in the track's directory, which is linked to the track's path only when
// everything is written: a failed or interrupted render, even one killed with SIGKILL,
// leaves nothing. Where the file system has no files without a name, a hidden temporary file
// beside the path takes its place (removed on failure and on the usual signals, but left by
// SIGKILL) and is renamed onto the path at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sound/flac_encoder.h"
#include "host/track_limits.h"

namespace rhythmate::host {

class TrackFile {
 public:
  static constexpr std::uint64_t kMaxFrames = kMaxTrackFrames;

  enum class Staging {
    Unnamed,  // a file without a name where the file system has them, else a hidden name
    Named,    // always the hidden name, as on file systems without unnamed files
  };

  TrackFile(std::string path, unsigned sampleRate, Staging staging = Staging::Unnamed);
  ~TrackFile();  // removes the temporary file unless the track was committed
  TrackFile(const TrackFile&) = delete;
  TrackFile& operator=(const TrackFile&) = delete;

  // Creates the temporary file in the track's directory. False when it cannot, or when the
  // track's path holds something a file must not replace (a device, a FIFO, a directory);
  // error() says why (as every other false result does).
  bool create();
  // Appends samples. False once a write has failed or the file is full. A FLAC track keeps
  // its last second unencoded, so that commit() can still cut it back.
  bool append(const float* samples, std::size_t frames);
  // Appends frames of silence, as append() of zeros would. A WAV track leaves them a hole
  // in the file, which reads as zeros, without touching them in memory.
  bool appendSilence(std::uint64_t frames);
  bool flac() const { return flac_; }
  std::uint64_t frames() const { return frames_; }
  // Since create(): the samples go to a file without a name.
  bool unnamed() const { return unnamed_; }
  // An append was refused because the file would pass kMaxFrames.
  bool full() const { return full_; }
  // Keeps the first `frames` frames, writes the header and puts the file at the track's path
  // (a link, or a rename when a file is there), if that still holds nothing or a regular
  // file: atomically, so the path holds the old file or the whole track. False (and no
  // track) when that fails.
  bool commit(std::uint64_t frames);
  // Removes the temporary file.
  void discard();
  const std::string& error() const { return error_; }

 private:
  bool flush();
  bool flushFlac(std::size_t keep);
  bool writeRun(std::size_t from,
                std::size_t to);  // samples of the buffer, at their place  // encodes all but the
                                  // last `keep` frames of the buffer
  bool fail();                    // keeps the reason of errno
  bool linkIntoPlace();
  bool renameIntoPlace();  // the file by its hidden name; closes it first
  bool closeFile();

  std::string path_;
  std::string directory_;  // of the path, with its slash; empty for the working directory
  std::string temporary_;  // the hidden name, while the file has one
  unsigned rate_;
  Staging staging_;
  bool flac_;
  FlacEncoder encoder_;
  std::size_t heldFrames_;  // a FLAC track's frames kept unencoded
  bool unnamed_ = false;
  int fd_ = -1;
  std::uint64_t frames_ = 0;   // appended so far
  std::uint64_t flushed_ = 0;  // of which on disk
  std::vector<std::int16_t> buffer_;
  std::string error_;
  bool full_ = false;
};

}  // namespace rhythmate::host
