// The sink of --audio=wav:PATH: what the speaker plays, at clock pace, as a mono 16-bit PCM
// WAV file at the sink's rate (48 kHz unless --rate says otherwise). The header sizes are
// rewritten after every block, so the file is a valid WAV file at any moment, even when the
// program is killed. A block that cannot be written whole (a full disk) is cut back to its
// whole frames, which the header then counts.
#pragma once

#include <memory>
#include <string>

#include "host/output_file.h"
#include "host/sound/clock_paced_sink.h"

namespace rhythmate::host {

class WavAudioSink : public ClockPacedSink {
 public:
  static constexpr unsigned kSampleRate = 48000;
  static constexpr std::size_t kHeaderBytes = 44;

  explicit WavAudioSink(std::string path, unsigned sampleRate = kSampleRate);
  ~WavAudioSink() override;

  // Creates (or truncates) the file and writes an empty header; refuses what is not a
  // regular file or /dev/null. False when it cannot; error() then says why.
  bool open() override;
  std::string name() const override { return "wav:" + path_; }
  // Why open() failed, or (once failed() is true) why writing stopped.
  const std::string& error() const { return error_; }
  // Once failed(): "Cannot write the WAV file PATH: REASON".
  std::string failure() const override;
  // Where a failure to write is kept for the end of the program (may be null).
  void reportTo(std::shared_ptr<OutputFaults> faults) { faults_ = std::move(faults); }
  // Bytes of samples in the file.
  std::uint64_t dataBytes() const { return dataBytes_; }

 protected:
  bool deliver(const float* samples, std::size_t frames) override;

 private:
  // Writes what it can; false (with error_) when not everything got in.
  bool writeAt(const void* data, std::size_t bytes, std::uint64_t offset,
               std::size_t* written = nullptr);
  bool writeSizes();

  bool stopWriting();

  std::string path_;
  std::string error_;
  std::shared_ptr<OutputFaults> faults_;
  int fd_ = -1;
  std::uint64_t dataBytes_ = 0;
  std::vector<std::int16_t> pcm_;
};

}  // namespace rhythmate::host
