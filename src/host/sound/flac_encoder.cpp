#include "host/sound/flac_encoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace rhythmate::host {
namespace {

// The fastest of FLAC's levels: a click track is mostly silence, which every level packs
// into a few bytes per block, and the clicks gain little from a slower search.
constexpr double kCompressionLevel = 0.0;

// libsndfile's words for a failure, as the system's own where the system failed: "System
// error : No space left on device." becomes "No space left on device", as a WAV track says.
std::string reasonOf(const char* message) {
  std::string reason = message != nullptr ? message : "unknown error";
  constexpr std::string_view kSystem = "System error : ";
  if (reason.rfind(kSystem, 0) == 0) {
    reason.erase(0, kSystem.size());
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
  }
  return reason;
}

}  // namespace

bool isFlacPath(std::string_view path) {
  constexpr std::string_view kSuffix = ".flac";
  if (path.size() < kSuffix.size()) return false;
  return std::equal(
      kSuffix.begin(), kSuffix.end(), path.end() - kSuffix.size(),
      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

FlacEncoder::~FlacEncoder() {
  if (file_ != nullptr) sf_close(file_);
}

bool FlacEncoder::open(int fd, unsigned sampleRate) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(sampleRate);
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) {
    error_ = reasonOf(sf_strerror(nullptr));
    return false;
  }
  double level = kCompressionLevel;
  sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  return true;
}

bool FlacEncoder::write(const std::int16_t* samples, std::size_t frames) {
  if (file_ == nullptr) return false;
  const auto wanted = static_cast<sf_count_t>(frames);
  if (sf_write_short(file_, samples, wanted) != wanted) {
    error_ = reasonOf(sf_strerror(file_));
    return false;
  }
  return true;
}

bool FlacEncoder::finish() {
  if (file_ == nullptr) return false;
  // The encoder's last frame and the length in its header are written by the close.
  const int status = sf_close(file_);
  file_ = nullptr;
  if (status != 0) {
    error_ = reasonOf(sf_error_number(status));
    return false;
  }
  return true;
}

}  // namespace rhythmate::host
