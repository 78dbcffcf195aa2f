// The sound device with its silent stand-in. A device that stops asking for samples (a
// stalled or vanished sound server) is replaced within a few periods by the clock-paced
// silent sink, which goes on from the same frame, so the notes keep their grid; four times
// a second the device is opened again, and once it runs the speaker goes back to it (a stream
// that paces itself runs once its server reads it; another once it asks at its pace).
// Each change is told once through takeNotice().
//
// States: device (the stream renders the speaker) --stall--> silent (the clock-paced sink
// renders it; the lost stream is closed) --retry opens and the stream runs--> device.
// stop() halts whichever renders, start() lets it go on; after a start the device is given
// a moment to ask again before it is judged (it may have been stopped with the program).
#pragma once

#include <memory>
#include <string>

#include "host/sound/device_stream.h"

namespace rhythmate::host {

class DeviceSink : public AudioSink {
 public:
  struct Timing {
    double stallSeconds = 0.04;  // no request for this long: the device has stalled
    double retrySeconds = 0.25;  // between two attempts to open the device again
    double resumeSeconds = 0.5;  // after a stop, the device has this long to ask again
  };

  // first: the device already opened (running silently); opener: opens it again after a loss.
  DeviceSink(std::unique_ptr<DeviceStream> first, DeviceOpener opener, Timing timing);
  DeviceSink(std::unique_ptr<DeviceStream> first, DeviceOpener opener)
      : DeviceSink(std::move(first), std::move(opener), Timing{}) {}
  ~DeviceSink() override;
  DeviceSink(const DeviceSink&) = delete;
  DeviceSink& operator=(const DeviceSink&) = delete;

  bool open() override { return true; }
  unsigned sampleRate() const override;
  // Hands the speaker to the device (or the stand-in while it is lost) and watches it;
  // called at the start and again after each stop.
  void start(SampleSource& source) override;
  // Neither the device nor the stand-in touches the speaker after this, until start().
  void stop() override;
  // Never: a loss is handled here.
  bool failed() const override { return false; }
  // What plays now: "PulseAudio, Null Output", or "none" while silent.
  std::string name() const override;
  double outputLatency() const override;
  void notesQueued() override;
  std::string takeNotice() override;
  // The device's own; the stand-in has none and is always ready.
  bool takeSoundEvent(SoundEvent& event) override;
  bool readyToSound() const override;
  double heardAt(std::uint64_t speakerFrame) const override;
  // Passed on to the device, and to a device that comes back meanwhile.
  void standBy(bool on) override;

  // True while the device (not the stand-in) renders the speaker.
  bool onDevice() const;

  struct Core;  // shared with the watching thread

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rhythmate::host
