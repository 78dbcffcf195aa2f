// The few RtAudio calls that the device list and the device streams make, in one form for
// RtAudio 5 and 6. The two versions differ in how they report trouble (5 throws, and calls an
// error callback given to openStream(); 6 returns an error code, and calls an error callback
// given to its constructor), in how they name devices (5: indices 0..n-1 with a "probed" flag;
// 6: ids from getDeviceIds(), naming only the devices it could probe) and in which warnings
// reach the callback. No call here throws.
#pragma once

#include <rtaudio/RtAudio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rhythmate::host {

// What RtAudio reports, once a stream runs from the stream's own thread too: its text and
// whether it is only a warning.
using RtAudioReport = void (*)(bool warning, const std::string& text);

struct RtAudioDevice {
  unsigned id = 0;  // as StreamParameters::deviceId takes it
  RtAudio::DeviceInfo info;
};

// True when this RtAudio was built with the API.
bool rtAudioCompiled(RtAudio::Api api);

// One API's devices and at most one stream on them.
class RtAudioConnection {
 public:
  // report (null: none) hears what RtAudio reports, a stream's loop included; RtAudio itself
  // prints nothing.
  RtAudioConnection(RtAudio::Api api, RtAudioReport report);
  ~RtAudioConnection();
  RtAudioConnection(const RtAudioConnection&) = delete;
  RtAudioConnection& operator=(const RtAudioConnection&) = delete;

  // False when the API could not be reached at all.
  bool connected() const { return audio_ != nullptr; }
  // The devices that answered when probed and have outputs.
  std::vector<RtAudioDevice> outputDevices();
  // The first of them with this name (probing stops there).
  std::optional<RtAudioDevice> outputNamed(const std::string& name);
  // The system's default output device, when it answered when probed (it may have no
  // outputs).
  std::optional<RtAudioDevice> defaultOutput();

  // frames: the period asked for, then the one the stream was given. False when no stream
  // opened.
  bool openStream(RtAudio::StreamParameters& output, RtAudioFormat format, unsigned rate,
                  unsigned& frames, RtAudioCallback callback, void* user,
                  RtAudio::StreamOptions& options);
  // False when the stream could not be started.
  bool startStream();
  void closeStream();
  bool isStreamOpen() const;
  bool isStreamRunning() const;
  // 0 when the stream does not say.
  unsigned streamSampleRate();
  long streamLatency();

 private:
  std::unique_ptr<RtAudio> audio_;
  RtAudioReport report_;
};

}  // namespace rhythmate::host
