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

  // A timing report: the place heard at `at` (CLOCK_MONOTONIC nanoseconds); playing: the
  // server plays the stream (a sink that has not begun does not). Once it has begun, a
  // report that it does not play (the server stalled) leaves the pace as it was.
  void report(std::int64_t readPlace, std::int64_t at, bool playing);
  bool known() const { return known_; }
  // A new lead and guard (the server answers more slowly on a busy machine): frames already
  // placed stay; the caller moves its pacer's origin by the change of the lead, so that the
  // frames due from now on go that much further ahead.
  void setLead(std::int64_t leadFrames, std::int64_t guardFrames) {
    lead_ = leadFrames;
    guard_ = guardFrames;
  }
  std::int64_t lead() const { return lead_; }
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
  // due at `now` lies a lead ahead of the place heard. The place heard moves on smoothly (a
  // report is off by a few frames), and a sink's clock may run hundreds of parts per million
  // off the steady clock, so every difference of kLeastDriftSeconds or more is followed at
  // once; one beyond kJumpSeconds counts as a jump, followed once the next report agrees
  // with it (a single report may come from a server that was stopped or held up while it
  // answered). A server that has stopped playing since
  // its last report (the place heard moved on less than half the time between the two) is
  // not followed: the program's beat goes on, and a sound device that stays stalled is
  // replaced by whoever watches it.
  struct Steer {
    std::int64_t originShift = 0;
    bool jump = false;
    std::int64_t frames = 0;  // the difference, in frames (positive: the server is behind)
  };
  Steer steer(std::int64_t now, std::int64_t pacerOrigin);
  // The last steer could not tell where the server plays (it had stopped since the report
  // before, or a jump waits for a report that agrees): the next report is wanted soon, not
  // in the usual second, so that the clicks are heard again at once.
  bool unsettled() const { return unsettled_; }

  static constexpr double kJumpSeconds = 0.005;
  static constexpr double kLeastDriftSeconds = 0.0001;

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
  std::int64_t earlierPlace_ = 0;  // the report before the last
  std::int64_t earlierAt_ = 0;
  bool earlierKnown_ = false;
  bool known_ = false;
  bool stalled_ = false;   // the last report said the server does not play
  bool jumpSeen_ = false;  // the last steer saw a jump, not yet followed
  bool unsettled_ = false;
  std::int64_t jumpFrames_ = 0;
  bool moving_ = false;
};

}  // namespace rhythmate::host
