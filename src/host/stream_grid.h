// Where the speaker's frames go in a playback stream that a sound server plays on its own
// clock. The beat's grid lives in stream frames: at a start, the speaker's frame 0 is
// anchored a lead ahead of the place heard now, and frame n goes to anchor + n for as long
// as that start lasts, whatever the server's timing reports say later. The reports only
// steer when the speaker is rendered (its pacer's origin on the steady clock), so that a note
// begins for the program just before the server reads it. A report far off that pace (the
// server skipped, underran or was stopped) is a jump, told once; sound whose place the
// server has read already is cut, never shifted.
#pragma once

#include <cstdint>

namespace rhythmate::host {

class StreamGrid {
 public:
  // leadFrames: how far ahead of the place heard the frame due now belongs; guardFrames: how
  // far past the place heard the server may already have taken the stream.
  StreamGrid(unsigned rate, std::int64_t leadFrames, std::int64_t guardFrames)
      : rate_(rate), lead_(leadFrames), guard_(guardFrames) {}

  // A timing report: the place heard at `at` (CLOCK_MONOTONIC nanoseconds); moving: the
  // server plays on (a sink that has not begun, or a corked stream, does not).
  void report(std::int64_t readPlace, std::int64_t at, bool moving);
  bool known() const { return known_; }
  bool moving() const { return moving_; }
  // The place heard at `now`, from the last report.
  std::int64_t readPlaceAt(std::int64_t now) const;

  // A new start whose first frame is due at `origin` (now or later): frame 0 goes a lead
  // ahead of the place heard then.
  void anchor(std::int64_t now, std::int64_t origin);
  // The program was stopped while the server read on: the frames rendered from now on go
  // that much further on in the stream.
  void skipStopped(std::int64_t nanoseconds);
  std::int64_t placeOf(std::uint64_t speakerFrame) const {
    return anchor_ + static_cast<std::int64_t>(speakerFrame);
  }
  // True when sound at this place can no longer reach the listener whole.
  bool passed(std::int64_t place, std::int64_t now) const {
    return place < readPlaceAt(now) + guard_;
  }

  // How the pacer's origin should move (nanoseconds, later when positive) so that the frame
  // due at `now` lies a lead ahead of the place heard. Single reports are off by a few
  // tenths of a millisecond, so a drift is followed once the reports agree on it; a
  // difference beyond kJumpSeconds is followed at once and counts as a jump.
  struct Steer {
    std::int64_t originShift = 0;
    bool jump = false;
    std::int64_t frames = 0;  // the difference, in frames (positive: the server is behind)
  };
  Steer steer(std::int64_t now, std::int64_t pacerOrigin);

  static constexpr double kJumpSeconds = 0.005;
  static constexpr double kLeastDriftSeconds = 0.0005;

 private:
  std::int64_t framesIn(std::int64_t nanoseconds) const {
    return nanoseconds * static_cast<std::int64_t>(rate_) / 1000000000;
  }
  std::int64_t nanosecondsOf(double frames) const {
    return static_cast<std::int64_t>(frames * 1e9 / rate_);
  }

  unsigned rate_;
  std::int64_t lead_;
  std::int64_t guard_;
  std::int64_t anchor_ = 0;
  std::int64_t readPlace_ = 0;
  std::int64_t readAt_ = 0;
  bool known_ = false;
  bool moving_ = false;
  double drift_ = 0;  // frames: the reports' average difference from the pace
};

}  // namespace rhythmate::host
