// One PulseAudio (or PipeWire) playback stream, spoken to directly through libpulse.
//
// The server asks for sound in large pieces, so the stream wakes the program only a few
// dozen times a second, and it is kept supplied with silence well ahead. The speaker is
// paced on the steady clock, steered by the server's timing reports, and each click is
// written at its own absolute place in the stream, counted from one anchor per start: just
// beyond the sink's buffer ahead of the place heard now, over the silence queued there. So
// every note, the first of a run too, is heard a few milliseconds after it begins, on its
// exact frame, and no report of the server's timing ever moves a click off the grid.
//
// States: closed --open()--> open (silent, the server reads queued silence) --start()-->
// pacing (the speaker is rendered on the clock, its clicks written ahead of the place heard:
// a run's first note a few milliseconds ahead, the rest of the run some thirty, see
// StreamLead) --stop()--> open. standBy(true) makes the sink's buffer long, and nothing is paced
// until standBy(false) and the sink's return to the short buffer. A server that dies or refuses the
// stream makes failed() true.
#pragma once

#include <memory>
#include <string>

#include "host/sound/device_stream.h"

namespace rhythmate::host {

class PulseStream : public DeviceStream {
 public:
  // sink: the sink's name as --list-devices prints it ("": the default sink, or PULSE_SINK);
  // sampleRate 0: the sink's own rate.
  explicit PulseStream(std::string sink, unsigned sampleRate = 0);
  ~PulseStream() override;
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Connects to the server (giving up after two seconds) and starts the silent stream.
  // Nothing libpulse says reaches the terminal. False when it cannot be opened.
  bool open() override;
  unsigned sampleRate() const override { return rate_; }
  // From now on the speaker is paced on the clock and heard.
  void start(SampleSource& source) override;
  // Renders the speaker up to now, then never touches it again until start().
  void stop() override;
  // True once the server died or dropped the stream.
  bool failed() const override;
  // "PulseAudio, Null Output".
  std::string name() const override { return name_; }
  // From a note's start to the moment it is played now: the sink's buffer and the write
  // margin (longer while a run plays than for its first note).
  double outputLatency() const override;
  // When the frame is due on the pacing (steered by the server's reports), plus the latency.
  double heardAt(std::uint64_t speakerFrame) const override;
  // Notes queued on an idle speaker begin at once rather than at its next wake.
  void notesQueued() override;
  // Standing by, the sink's buffer is long (kStandBySinkSeconds), so the server wakes only a
  // few times a second; back from it, readyToSound() turns true once the sink has taken the
  // short buffer again, and the speaker is anchored anew in the stream then.
  void standBy(bool on) override;
  // Sound cut for coming too late, and jumps of the place the server plays.
  bool takeSoundEvent(SoundEvent& event) override;
  // True once the sink reads the stream (an idle null sink first sleeps up to two seconds).
  bool readyToSound() const override;
  std::int64_t lastRequestNanoseconds() const override;
  std::uint64_t requests() const override;
  double periodSeconds() const override { return period_; }
  // Seconds of sound the server has asked for and been given since start().
  double secondsRendered() const override;
  // The speaker is rendered on the clock, not when the server asks.
  bool pacesItself() const override { return true; }

  // One request of the server: few wake-ups, yet a stall is seen within a few of them.
  static constexpr double kRequestSeconds = 0.5;
  // The sink's buffer and the margin beyond it follow the run (see StreamLead): short for a
  // run's first note, long while the run plays.
  // The sink's buffer while standing by: the longest a run may wait for the sink afterwards.
  static constexpr double kStandBySinkSeconds = 0.25;
  // A write later than kDeliverySeconds before the sink may take its place is cut rather
  // than heard in part.
  static constexpr double kDeliverySeconds = 0.0005;
  // On a busy machine the server answers more slowly, and a write takes as long to reach the
  // sink as a question takes to be answered: the margin is then at least the slowest answer
  // of the last several seconds and half a millisecond more, up to this much.
  static constexpr double kLongestWriteMarginSeconds = 0.02;

  struct Connection;  // the libpulse side, touched under the mainloop's lock

 private:
  std::string sink_;
  unsigned rate_;
  double period_ = kRequestSeconds;

  std::string name_;
  std::unique_ptr<Connection> connection_;
};

// The opener of a PulseAudio sink for the device sink.
DeviceOpener pulseOpener(std::string sink);

}  // namespace rhythmate::host
