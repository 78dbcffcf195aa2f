// A whole program session on the simulated host: start-up, the rhythm entry answered by
// scripted keys, then main-loop passes on the virtual clock.
#pragma once

#include <string>
#include <string_view>

#include "platform/scan_codes.h"
#include "support/program_fixture.h"

namespace rhythmate::testing {

class Session : public ProgramFixture {
 public:
  explicit Session(AdapterKind kind = AdapterKind::Pages40, char videoKey = 'C',
                   LocalTime start = host::kDefaultStart)
      : ProgramFixture(kind, videoKey, start) {}

  // Answers the rhythm entry (the "R" command) with a rhythm line, a tempo line and the
  // accent key; "" answers with Enter.
  void enter(std::string_view rhythm, std::string_view tempo = "", char accent = '\r');
  // Main-loop passes until the virtual clock reaches the time (or the program ends).
  void runUntil(double seconds);
  void runFor(double seconds) { runUntil(sim.now() + seconds); }
  // Keys that arrive one after another from now on, 5 ms apart.
  void type(std::string_view text);
  // A key arrives now.
  void press(char character);
  void pressExtended(int scanCode);
  void pressKeypad(char character, int scanCode);
  // Presses a key and runs on for a moment so that it is dispatched.
  void tap(char character, double settle = 0.05);
  void tapExtended(int scanCode, double settle = 0.05);
};

}  // namespace rhythmate::testing
