// The sink of --audio=wav:PATH for a PATH ending in .flac: what the speaker plays, at clock
// pace, as a mono 16-bit FLAC file of the samples the WAV recording would hold. A FLAC
// stream gets its length only when it is finished, so the samples go to a hidden file beside
// the path, which finish() renames onto it: a program killed meanwhile leaves the path as it
// was and the recording so far in the hidden file (a stream of unknown length that a decoder
// still reads). A write that fails stops the recording and removes the hidden file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/sound/clock_paced_sink.h"
#include "host/sound/flac_encoder.h"

namespace rhythmate::host {

class FlacAudioSink : public ClockPacedSink {
 public:
  FlacAudioSink(std::string path, unsigned sampleRate);
  ~FlacAudioSink() override;  // finishes the file unless writing failed

  // Creates the hidden file and begins the stream; refuses a path that a file must not
  // replace (a device, a FIFO, a directory). False when it cannot; error() then says why.
  bool open() override;
  std::string name() const override { return "wav:" + path_; }
  const std::string& error() const { return error_; }
  // Once failed(): "Cannot write the FLAC file PATH: REASON".
  std::string failure() const override;
  void reportTo(std::shared_ptr<OutputFaults> faults) { faults_ = std::move(faults); }
  // Stops pulling, finishes the stream and puts it at the path. A failure is recorded in the
  // faults; false then. Once only: later calls do nothing.
  bool finish();
  // The hidden file while the recording is made; empty before open() and after finish().
  const std::string& hiddenPath() const { return hidden_; }

 protected:
  bool deliver(const float* samples, std::size_t frames) override;

 private:
  bool stopWriting();  // records the failure and removes the hidden file

  std::string path_;
  std::string hidden_;
  std::string error_;
  std::shared_ptr<OutputFaults> faults_;
  int fd_ = -1;
  FlacEncoder encoder_;
  std::vector<std::int16_t> pcm_;
  bool writeFailed_ = false;
};

}  // namespace rhythmate::host
