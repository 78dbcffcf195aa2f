#include "host/sound/wav_audio_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/output_file.h"
#include "host/sound/wav_format.h"

namespace rhythmate::host {
namespace {

// A data chunk that would pass the 32-bit size fields stops growing the header; over 12 hours
// of audio fit below it.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

}  // namespace

WavAudioSink::WavAudioSink(std::string path, unsigned sampleRate)
    : ClockPacedSink(sampleRate), path_(std::move(path)) {}

WavAudioSink::~WavAudioSink() {
  stop();
  if (fd_ >= 0) ::close(fd_);
}

bool WavAudioSink::open() {
  if (fd_ >= 0) return true;
  fd_ = openOutputFile(path_, error_);
  if (fd_ < 0) return false;
  static_assert(kHeaderBytes == kWavHeaderBytes);
  unsigned char header[kWavHeaderBytes] = {};
  fillWavHeader(header, sampleRate(), 0);
  dataBytes_ = 0;
  // The pacing thread delivers at most 10 ms at a time; it must not allocate.
  pcm_.assign(std::max(1u, sampleRate() / 100), 0);
  if (!writeAt(header, sizeof header, 0)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool WavAudioSink::deliver(const float* samples, std::size_t frames) {
  if (fd_ < 0 || frames > pcm_.size()) return false;
  for (std::size_t i = 0; i < frames; ++i) pcm_[i] = pcmOf(samples[i]);
  const std::size_t bytes = frames * sizeof(std::int16_t);
  if (dataBytes_ + bytes > kMaxDataBytes) {
    error_ = "file size limit of WAV reached";
    return stopWriting();
  }
  // Samples first, then the sizes: the header never claims more than the file holds.
  std::size_t written = 0;
  if (!writeAt(pcm_.data(), bytes, kHeaderBytes + dataBytes_, &written)) {
    // A frame cut in two is cut off; the header counts the whole frames that got in.
    dataBytes_ += written / sizeof(std::int16_t) * sizeof(std::int16_t);
    if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + dataBytes_)) != 0) {
      // The header still counts only whole frames; a stray byte after them is no frame.
    }
    const std::string why = error_;
    writeSizes();
    error_ = why;
    return stopWriting();
  }
  dataBytes_ += bytes;
  return writeSizes() || stopWriting();
}

bool WavAudioSink::stopWriting() {
  if (faults_) faults_->record(stderrLine(failure()));
  return false;
}

std::string WavAudioSink::failure() const {
  return "Cannot write the WAV file " + path_ + ": " + error_;
}

bool WavAudioSink::writeSizes() {
  unsigned char riffSize[4], dataSize[4];
  putLittleEndian32(riffSize, static_cast<std::uint32_t>(36 + dataBytes_));
  putLittleEndian32(dataSize, static_cast<std::uint32_t>(dataBytes_));
  return writeAt(riffSize, 4, kWavRiffSizeAt) && writeAt(dataSize, 4, kWavDataSizeAt);
}

bool WavAudioSink::writeAt(const void* data, std::size_t bytes, std::uint64_t offset,
                           std::size_t* written) {
  const auto* from = static_cast<const unsigned char*>(data);
  if (written != nullptr) *written = 0;
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd_, from, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    from += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
    if (written != nullptr) *written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace rhythmate::host
