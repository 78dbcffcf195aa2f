// The sink of --audio=wav:PATH: what the speaker plays, at clock pace, as a 48 kHz mono
// 16-bit PCM WAV file. The header sizes are rewritten after every block, so the file is a
// valid WAV file at any moment, even when the program is killed.
#pragma once

#include <string>

#include "host/clock_paced_sink.h"

namespace rhythmate::host {

class WavAudioSink : public ClockPacedSink {
 public:
  static constexpr unsigned kSampleRate = 48000;
  static constexpr std::size_t kHeaderBytes = 44;

  explicit WavAudioSink(std::string path, unsigned sampleRate = kSampleRate);
  ~WavAudioSink() override;

  // Creates (or truncates) the file and writes an empty header. False when it cannot;
  // error() then says why.
  bool open() override;
  std::string name() const override { return "wav:" + path_; }
  // Why open() failed, or (once failed() is true) why writing stopped.
  const std::string& error() const { return error_; }

 protected:
  bool deliver(const float* samples, std::size_t frames) override;

 private:
  bool writeAt(const void* data, std::size_t bytes, std::uint64_t offset);
  bool writeSizes();

  std::string path_;
  std::string error_;
  int fd_ = -1;
  std::uint64_t dataBytes_ = 0;
  std::vector<std::int16_t> pcm_;
};

}  // namespace rhythmate::host
