// A session for the beat engine's tests: a rhythm accepted as the rhythm entry leaves it,
// keys dispatched at once, and passes of the main loop until a condition holds.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "support/session.h"

namespace rhythmate::testing {

class EngineSession : public Session {
 public:
  using Session::Session;

  // The rhythm line analysed and scored, the Main page drawn and the run prepared, at the
  // given tempo and accent choice, as after a rhythm entry.
  void accept(std::string_view rhythm, int tempo = 120, bool accents = true);
  // A key handed straight to the dispatcher, as the keyboard guard would hand it over.
  void command(char character, int repeatCount = 1);
  void commandExtended(int scanCode, int repeatCount = 1);
  // Main-loop passes until done() holds after a pass, or the virtual clock reaches the
  // limit; returns done().
  bool runUntilTrue(const std::function<bool()>& done, double limitSeconds);
  // Passes for the given virtual time; after each pass in which barNumber changed, the
  // observer is called.
  void runWatchingBars(double seconds, const std::function<void()>& atBarChange);

  // Virtual seconds of every note and pause start, since the host was made.
  std::vector<double> onsetTimes() const;
  int queued() { return pc.music().queuedNotes(); }
};

}  // namespace rhythmate::testing
