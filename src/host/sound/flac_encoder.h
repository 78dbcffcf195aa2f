// FLAC (16-bit mono) written through libsndfile into a file the caller has opened: the
// rendered track and the live recording share it, so the two hold the same samples for the
// same sound. The stream's header gets its length only when the stream is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sf_private_tag;

namespace rhythmate::host {

// A path that names a FLAC file: it ends in ".flac", in any case.
bool isFlacPath(std::string_view path);

class FlacEncoder {
 public:
  FlacEncoder() = default;
  ~FlacEncoder();  // abandons an unfinished stream
  FlacEncoder(const FlacEncoder&) = delete;
  FlacEncoder& operator=(const FlacEncoder&) = delete;

  // Begins a stream at the descriptor's start; the descriptor stays the caller's. False, with
  // error(), when libsndfile refuses.
  bool open(int fd, unsigned sampleRate);
  // Encodes whole frames. False once a write has failed.
  bool write(const std::int16_t* samples, std::size_t frames);
  // Encodes what is left and writes the final header. False when that fails.
  bool finish();
  bool isOpen() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  sf_private_tag* file_ = nullptr;
  std::string error_;
};

}  // namespace rhythmate::host
