/*
 * Steers a pacer against a server's clock from its timing reports. report() keeps the last two
 * places, anchor() ties speaker frame 0 to a stream place, and steer() compares the place of the
 * frame due now with the reported place run forward at the nominal rate. Call steer() once per
 * report: a second call on the same one would find the same difference and confirm its own jump.
 */
#include "host/sound/stream_grid.h"

#include <cmath>
#include <cstdlib>

namespace rhythmate::host {

void StreamGrid::report(std::int64_t readPlace, std::int64_t at, bool playing) {
  stalled_ = moving_ && !playing;
  if (stalled_) return;
  earlierKnown_ = known_ && moving_;
  earlierPlace_ = readPlace_;
  earlierAt_ = readAt_;
  readPlace_ = readPlace;
  readAt_ = at;
  known_ = true;
  moving_ = playing;
}

std::int64_t StreamGrid::readPlaceAt(std::int64_t now) const {
  if (!moving_) return readPlace_;
  return readPlace_ + framesIn(now - readAt_);
}

void StreamGrid::anchor(std::int64_t now, std::int64_t origin) {
  anchor_ = readPlaceAt(now) + lead_ + framesIn(origin - now);
}

void StreamGrid::skipStopped(std::int64_t nanoseconds) {
  anchor_ += framesIn(nanoseconds);
}

StreamGrid::Steer StreamGrid::steer(std::int64_t now, std::int64_t pacerOrigin) {
  Steer result;
  unsettled_ = false;
  if (!moving_ || stalled_) return result;
  if (earlierKnown_ && readAt_ > earlierAt_ &&
      2 * (readPlace_ - earlierPlace_) < framesIn(readAt_ - earlierAt_)) {
    unsettled_ = true;
    return result;  // stopped playing since the report before
  }
  const std::int64_t due = framesIn(now - pacerOrigin);
  const std::int64_t error = anchor_ + due - (readPlaceAt(now) + lead_);
  if (static_cast<double>(std::llabs(error)) > kJumpSeconds * rate_) {
    // At 48000 frames a second the limit is 240 frames: differences of 1000 and then 1100 agree
    // and are followed, while 1000 and then 2000 only make 2000 the one to confirm.
    const bool agrees =
        jumpSeen_ && static_cast<double>(std::llabs(error - jumpFrames_)) <= kJumpSeconds * rate_;
    jumpSeen_ = !agrees;
    jumpFrames_ = error;
    unsettled_ = !agrees;
    if (!agrees) return result;
    result.jump = true;
    result.frames = error;
    result.originShift = nanosecondsOf(static_cast<double>(error));
    return result;
  }
  jumpSeen_ = false;
  if (static_cast<double>(std::llabs(error)) < kLeastDriftSeconds * rate_) return result;
  result.frames = error;
  result.originShift = nanosecondsOf(static_cast<double>(error));
  return result;
}

}  // namespace rhythmate::host
