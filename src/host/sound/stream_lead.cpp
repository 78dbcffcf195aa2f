/*
 * Switches the stream's lead between quick, steady and draining, where settle() turns draining
 * into quick only after bufferTaken() has set the moment for it.
 */
#include "host/sound/stream_lead.h"

#include <algorithm>

namespace rhythmate::host {

bool StreamLead::noteWritten() {
  if (state_ == State::Steady) return false;
  // Draining, the lead is still the long one: the long buffer is simply asked again.
  state_ = State::Steady;
  settleAt_ = -1;
  return true;
}

bool StreamLead::atRest() {
  if (state_ != State::Steady) return false;
  state_ = State::Draining;
  settleAt_ = -1;
  return true;
}

void StreamLead::bufferTaken(std::int64_t now, double sinkSeconds) {
  if (state_ == State::Steady) {
    steadySink_ = std::max(kSteadySinkSeconds, sinkSeconds);
  } else if (state_ == State::Draining) {
    // With a steady sink of 20 ms the moment is 22 ms after now; a larger buffer granted while
    // steady moves it later.
    settleAt_ = now + static_cast<std::int64_t>((steadySink_ + kDrainExtraSeconds) * 1e9);
  }
}

bool StreamLead::settle(std::int64_t now) {
  if (state_ != State::Draining || settleAt_ < 0 || now < settleAt_) return false;
  state_ = State::Quick;
  settleAt_ = -1;
  return true;
}

void StreamLead::reset() {
  state_ = State::Quick;
  settleAt_ = -1;
}

}  // namespace rhythmate::host
