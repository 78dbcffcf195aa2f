// How far ahead of the place heard a sound server's stream takes the speaker's clicks, and
// how long a buffer its sink is asked to keep.
//
// The first note of a run must be heard soon after the key that starts it: it goes a short
// sink buffer and a small margin ahead. The rest of the run is known well before it sounds,
// so once that first note is written the run goes steadily: a long sink buffer, so the
// server wakes only a few dozen times a second while the beat plays, and a wide margin, so
// that a write held up on a busy machine still reaches the sink before its place. At rest
// again the short buffer is asked back; the lead shortens once the sink has played out the
// long piece it took last, and never before, so no click lands where the sink has read.
//
// States:
//   quick --noteWritten()--> steady --atRest()--> draining
//   draining --bufferTaken(now), then settle(now) at settleAt()--> quick
//   draining --noteWritten()--> steady (a run began again before the sink was short)
//   any --reset()--> quick (the stream is anchored anew before it sounds again)
#pragma once

#include <cstdint>

namespace rhythmate::host {

class StreamLead {
 public:
  // The sink's short buffer, as the server gave it (never less than asked).
  explicit StreamLead(double quickSinkSeconds) : quickSink_(quickSinkSeconds) {}

  enum class State { Quick, Steady, Draining };
  State state() const { return state_; }

  // The sink buffer the lead is counted from, and the least margin beyond it.
  double leadSinkSeconds() const { return state_ == State::Quick ? quickSink_ : steadySink_; }
  double leastMarginSeconds() const {
    return state_ == State::Steady ? kSteadyMarginSeconds : kQuickMarginSeconds;
  }
  // How far past the place heard the sink may have taken the stream already.
  double guardSinkSeconds() const { return leadSinkSeconds(); }
  // The sink buffer to ask the server for now.
  double askedSinkSeconds() const {
    return state_ == State::Steady ? kSteadySinkSeconds : kQuickSinkSeconds;
  }

  // A note of a run was written. True when the state changed (ask the server for the long
  // buffer, after writing what the longer lead makes due at once).
  bool noteWritten();
  // Nothing sounds and nothing waits. True when the state changed (ask for the short one).
  bool atRest();
  // The server has taken the buffer asked last; sinkSeconds: its sink's share as given.
  void bufferTaken(std::int64_t now, double sinkSeconds);
  // -1, or the moment the long piece has played out after the short buffer was taken.
  std::int64_t settleAt() const { return settleAt_; }
  // True when the lead has shortened (draining is over).
  bool settle(std::int64_t now);
  // Standing by or anchored anew: quick, whatever the sink holds (nothing is placed by the
  // old lead again).
  void reset();

  // The short buffer and its margin: the first note of a run is heard this soon.
  static constexpr double kQuickSinkSeconds = 0.003;
  static constexpr double kQuickMarginSeconds = 0.001;
  // The long buffer and its margin while a run plays: room for a write held up for several
  // milliseconds on a machine whose every core is busy.
  static constexpr double kSteadySinkSeconds = 0.02;
  static constexpr double kSteadyMarginSeconds = 0.008;
  // After the sink has taken the short buffer, the long piece it took before plays out
  // within its length; this much more covers the server's own wake.
  static constexpr double kDrainExtraSeconds = 0.002;

 private:
  double quickSink_;
  double steadySink_ = kSteadySinkSeconds;  // as the server gave it
  State state_ = State::Quick;
  std::int64_t settleAt_ = -1;
};

}  // namespace rhythmate::host
