// One sound device's stream through RtAudio (JACK or ALSA; PulseAudio and PipeWire are
// spoken to directly, see pulse_stream.h): opened
// with periods of 5 ms or less and few of them, so a note is heard soon after it begins, and
// running silently from open() on, so the first note of a run waits for no stream start.
#pragma once

#include <memory>
#include <string>

#include "host/sound/device_stream.h"
#include "host/sound/sound_devices.h"

namespace rhythmate::host {

class RtAudioConnection;

class RtAudioStream : public DeviceStream {
 public:
  // device: a name as --list-devices prints it ("": the system's default); sampleRate 0:
  // the device's preferred rate.
  RtAudioStream(SoundSystem system, std::string device, unsigned sampleRate = 0);
  ~RtAudioStream() override;
  RtAudioStream(const RtAudioStream&) = delete;
  RtAudioStream& operator=(const RtAudioStream&) = delete;

  // Opens the device and starts its stream, rendering silence. Nothing the sound libraries
  // say reaches the terminal. False when the device cannot be opened.
  bool open() override;
  unsigned sampleRate() const override { return rate_; }
  // From the next period on the stream renders the source.
  void start(SampleSource& source) override;
  // The stream renders silence again and never enters the source after this returns.
  void stop() override;
  // True once the stream reported an error (a server that vanished). A stall is for the
  // watching sink to judge: it knows when the whole program was stopped.
  bool failed() const override;
  // "JACK, system".
  std::string name() const override { return name_; }
  double outputLatency() const override { return latency_; }
  std::int64_t lastRequestNanoseconds() const override;
  std::uint64_t requests() const override;
  double secondsRendered() const override;
  void closeWaiting() override;
  double periodSeconds() const override { return period_; }

  // A device that asks for nothing for this long has stalled (a few periods): closing it
  // could hang with it.
  static constexpr double kStallSeconds = 0.04;
  // Period and buffer of the stream.
  static constexpr double kPeriodSeconds = 0.005;
  static constexpr unsigned kPeriods = 2;

  struct StreamState;  // shared with the audio thread

 private:
  bool openStream(RtAudioConnection& audio, unsigned device, unsigned rate, unsigned channels);
  // True while the device has asked for nothing for kStallSeconds.
  bool hung() const;
  void close(bool quietly);

  SoundSystem system_;
  std::string device_;
  std::unique_ptr<RtAudioConnection> audio_;
  std::unique_ptr<StreamState> state_;
  unsigned rate_ = 0;
  double latency_ = 0;
  double period_ = kPeriodSeconds;
  std::string name_;
};

// The opener of a chosen system and device for the device sink.
DeviceOpener rtAudioOpener(SoundSystem system, std::string device);

}  // namespace rhythmate::host
