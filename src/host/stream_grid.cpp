/*
 * Steers a frame grid, counted from a clock origin, to stay lead_ frames ahead of a stream's read
 * place. A report stores where the read place was and when; anchor ties the grid's origin to it.
 * Afterwards steer compares the two, answering a large error at once and small ones through a
 * running average.
 */
#include "host/stream_grid.h"

#include <cmath>
#include <cstdlib>

namespace rhythmate::host {

void StreamGrid::report(std::int64_t readPlace, std::int64_t at, bool moving) {
  readPlace_ = readPlace;
  readAt_ = at;
  known_ = true;
  moving_ = moving;
}

std::int64_t StreamGrid::readPlaceAt(std::int64_t now) const {
  if (!moving_) return readPlace_;
  return readPlace_ + framesIn(now - readAt_);
}

void StreamGrid::anchor(std::int64_t now, std::int64_t origin) {
  anchor_ = readPlaceAt(now) + lead_ + framesIn(origin - now);
  drift_ = 0;
}

void StreamGrid::skipStopped(std::int64_t nanoseconds) {
  anchor_ += framesIn(nanoseconds);
}

StreamGrid::Steer StreamGrid::steer(std::int64_t now, std::int64_t pacerOrigin) {
  Steer result;
  if (!moving_) return result;
  const std::int64_t due = framesIn(now - pacerOrigin);
  const std::int64_t error = anchor_ + due - (readPlaceAt(now) + lead_);
  if (static_cast<double>(std::llabs(error)) > kJumpSeconds * rate_) {
    result.jump = true;
    result.frames = error;
    result.originShift = nanosecondsOf(static_cast<double>(error));
    drift_ = 0;
    return result;
  }
  // Errors of 40 and 40 frames give a drift of 10, then 17.5, so one stray reading moves little.
  drift_ += (static_cast<double>(error) - drift_) / 4;
  if (std::abs(drift_) < kLeastDriftSeconds * rate_) return result;
  result.frames = static_cast<std::int64_t>(std::lround(drift_));
  result.originShift = nanosecondsOf(drift_);
  drift_ = 0;
  return result;
}

}  // namespace rhythmate::host
