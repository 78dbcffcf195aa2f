// A sound device's stream as the device sink watches it: an audio sink that runs from
// open() on, silent until start(), and tells when the device last asked for samples.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ports.h"

namespace rhythmate::host {

class DeviceStream : public AudioSink {
 public:
  // CLOCK_MONOTONIC nanoseconds of the device's latest request for samples (the moment of
  // open() before the first one).
  virtual std::int64_t lastRequestNanoseconds() const = 0;
  // Requests for samples since open().
  virtual std::uint64_t requests() const = 0;
  // Seconds of sound asked for by one request.
  virtual double periodSeconds() const = 0;
  // Seconds of the source rendered since start() (the rest of what it asked for, beyond
  // what the clock allows, was silence).
  virtual double secondsRendered() const = 0;
  // Closes the stream, waiting for its server however long it hangs: called by the thread
  // that watches the device, never by the program thread (whose destructor leaves a hung
  // stream behind instead).
  virtual void closeWaiting() {}
  // True for a stream that renders the speaker on the steady clock rather than when the
  // device asks: after a loss the stand-in goes on from now, not from the last request.
  virtual bool pacesItself() const { return false; }
};

// Opens the chosen device at a sample rate (0: the device's own), running silently; null
// when it cannot be opened. May block while a sound server does not answer.
using DeviceOpener = std::function<std::unique_ptr<DeviceStream>(unsigned sampleRate)>;

}  // namespace rhythmate::host
