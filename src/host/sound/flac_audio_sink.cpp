/*
 * Records the sink's sound as FLAC: open() makes a temporary file beside the target and starts the
 * encoder, deliver() converts each block to 16-bit samples and encodes it, and finish() closes the
 * stream and renames the file into place. Once open() has succeeded, a failed step ends in
 * stopWriting(), whose flag makes later deliver() and finish() calls return false.
 */
#include "host/sound/flac_audio_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/sound/wav_format.h"

namespace rhythmate::host {

FlacAudioSink::FlacAudioSink(std::string path, unsigned sampleRate)
    : ClockPacedSink(sampleRate), path_(std::move(path)) {}

FlacAudioSink::~FlacAudioSink() {
  stop();
  if (fd_ >= 0 && !writeFailed_) finish();
  if (fd_ >= 0) ::close(fd_);
}

bool FlacAudioSink::open() {
  if (fd_ >= 0) return true;
  if (!replaceableByFile(path_, error_)) return false;
  const std::size_t slash = path_.rfind('/');
  // Staying in the target's directory keeps the later rename within one directory: "out/a.flac"
  // gives "out/.rhythmate-track-XXXXXX", while a bare "a.flac" gives just the hidden name.
  std::string name =
      (slash == std::string::npos ? "" : path_.substr(0, slash + 1)) + ".rhythmate-track-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  hidden_ = std::move(name);
  // The permissions a newly created file gets (mkostemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  if (!encoder_.open(fd_, sampleRate())) {
    error_ = encoder_.error();
    ::close(fd_);
    fd_ = -1;
    ::unlink(hidden_.c_str());
    hidden_.clear();
    return false;
  }
  // The pacing thread delivers at most 10 ms at a time; it must not allocate.
  pcm_.assign(std::max(1u, sampleRate() / 100), 0);
  return true;
}

bool FlacAudioSink::deliver(const float* samples, std::size_t frames) {
  // A block larger than the buffer is refused, not grown into: at 48000 Hz the limit is 480
  // frames.
  if (fd_ < 0 || writeFailed_ || frames > pcm_.size()) return false;
  for (std::size_t i = 0; i < frames; ++i) pcm_[i] = pcmOf(samples[i]);
  if (encoder_.write(pcm_.data(), frames)) return true;
  error_ = encoder_.error();
  return stopWriting();
}

bool FlacAudioSink::stopWriting() {
  writeFailed_ = true;
  if (!hidden_.empty()) {
    ::unlink(hidden_.c_str());
    hidden_.clear();
  }
  if (faults_) faults_->record(stderrLine(FlacAudioSink::failure()));
  return false;
}

std::string FlacAudioSink::failure() const {
  return "Cannot write the FLAC file " + path_ + ": " + error_;
}

bool FlacAudioSink::finish() {
  stop();
  if (fd_ < 0 || writeFailed_) return false;
  bool written = encoder_.finish();
  if (!written) error_ = encoder_.error();
  // fd_ is cleared even when the close fails, so the destructor cannot close the number twice; an
  // earlier encoder error is kept over the close's own.
  if (::close(std::exchange(fd_, -1)) != 0 && written) {
    error_ = std::strerror(errno);
    written = false;
  }
  if (!written) return stopWriting();
  // What is at the path now is what the recording replaces.
  if (!replaceableByFile(path_, error_)) return stopWriting();
  if (::rename(hidden_.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
    return stopWriting();
  }
  hidden_.clear();
  return true;
}

}  // namespace rhythmate::host
