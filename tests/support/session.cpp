#include "support/session.h"

#include "frame/command_keys.h"
#include "frame/main_loop.h"

namespace rhythmate::testing {

void Session::type(std::string_view text) {
  // Typed, not pasted: a key every 5 ms keeps the keyboard buffer from overflowing.
  double at = sim.now();
  for (char c : text) {
    sim.scriptKey(at, host::SimulatedHost::keyFor(c));
    at += 0.005;
  }
}

void Session::enter(std::string_view rhythm, std::string_view tempo, char accent) {
  type(std::string(rhythm) + "\r" + std::string(tempo) + "\r" + std::string(1, accent));
  ctx.frame.keys.pendingKey = PendingKey::typed('R');
  dispatchKey(ctx);
}

void Session::runUntil(double seconds) {
  // The program sleeps until its next deadline; the run ends at the time asked, not after.
  if (seconds > sim.now()) sim.onTime(seconds, [] {});
  while (sim.now() < seconds && !ctx.frame.programEnded) mainLoopPass(ctx);
}

void Session::press(char character) {
  sim.scriptKey(sim.now(), host::SimulatedHost::keyFor(character));
}

void Session::pressExtended(int scanCode) {
  sim.scriptKey(sim.now(), {0, static_cast<std::uint8_t>(scanCode)});
}

void Session::pressKeypad(char character, int scanCode) {
  sim.scriptKey(sim.now(),
                {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scanCode)});
}

void Session::tap(char character, double settle) {
  press(character);
  runFor(settle);
}

void Session::tapExtended(int scanCode, double settle) {
  pressExtended(scanCode);
  runFor(settle);
}

}  // namespace rhythmate::testing
