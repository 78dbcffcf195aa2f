/*
 * Drives the beat engine without going through the scripted keyboard: a rhythm is put straight
 * into the context, keys go directly to the dispatcher, and main-loop passes then move virtual
 * time on. Everything acts on the context and simulated host inherited from the session, so accept
 * comes before commands that need a rhythm.
 */
#include "support/engine_session.h"

#include <string>

#include "beat_pages/rhythm_page_layout.h"
#include "beat_pages/shown_page_due.h"
#include "engine/bar_score.h"
#include "engine/run_states.h"
#include "frame/command_keys.h"
#include "frame/main_loop.h"
#include "main_pages/main_page.h"
#include "main_pages/main_page_due.h"
#include "rhythm/rhythm_analysis.h"

namespace rhythmate::testing {

void EngineSession::accept(std::string_view rhythm, int tempo, bool accents) {
  // As the rhythm entry command leaves things: nothing sounds and the run is paused.
  ctx.pc.music().queueLowOff();
  ctx.pc.music().stopSound();
  ctx.engine.runState = Pause;
  ctx.load.statsThreshold = 256;
  ctx.rhythm.rhythmText = std::string(rhythm);
  ctx.rhythm.accentsOn = accents;
  analyseRhythm(ctx);
  drawRhythmLayout(ctx);
  buildBarScore(ctx);
  drawMainPage(ctx);
  // Set only now, so the score and page above are built under the previous tempo; prepareRun is
  // the first step here to see the new one.
  ctx.tempo.tempo = tempo;
  prepareRun(ctx);
  drawDueShownPage(ctx);       // as the rhythm entry command does
  drawDueMainPageFields(ctx);  // as the key dispatch does once the command is over
}

void EngineSession::command(char character, int repeatCount) {
  KeyState& keys = ctx.frame.keys;
  const KeyStroke stroke = host::SimulatedHost::keyFor(character);
  keys.pendingKey = PendingKey::typed(character, stroke.scan);
  // Written on every call, so a count from an earlier command cannot carry over.
  keys.keyRepeatCount = repeatCount;
  dispatchKey(ctx);
}

void EngineSession::commandExtended(int scanCode, int repeatCount) {
  KeyState& keys = ctx.frame.keys;
  keys.pendingKey = PendingKey::extended(scanCode);
  keys.keyRepeatCount = repeatCount;
  dispatchKey(ctx);
}

bool EngineSession::runUntilTrue(const std::function<bool()>& done, double limitSeconds) {
  const double limit = sim.now() + limitSeconds;
  while (!done() && sim.now() < limit && !ctx.frame.programEnded) mainLoopPass(ctx);
  // Asked again because the pass that reaches the limit may also have fulfilled the condition.
  return done();
}

void EngineSession::runWatchingBars(double seconds, const std::function<void()>& atBarChange) {
  const double limit = sim.now() + seconds;
  while (sim.now() < limit && !ctx.frame.programEnded) {
    const float before = ctx.engine.barNumber;
    mainLoopPass(ctx);
    // Compared once per pass: several changes within one pass give a single call.
    if (ctx.engine.barNumber != before) atBarChange();
  }
}

std::vector<double> EngineSession::onsetTimes() const {
  std::vector<double> times;
  for (const NoteOnset& onset : sim.onsets()) {
    // Frame 24000 at 48000 frames a second gives 0.5.
    times.push_back(static_cast<double>(onset.frame) / sim.sampleRate());
  }
  return times;
}

}  // namespace rhythmate::testing
