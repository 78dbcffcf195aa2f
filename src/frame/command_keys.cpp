#include "frame/command_keys.h"

#include <string>

#include "core/context.h"
#include "core/message_line.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/pending_key.h"
#include "core/screen.h"
#include "core/state_tests.h"
#include "engine/auto_tempo.h"
#include "engine/bar_score.h"
#include "engine/run_states.h"
#include "engine/tempo_control.h"
#include "frame/page_switch_command.h"
#include "pages/main_page.h"
#include "platform/scan_codes.h"
#include "rhythm/accent.h"
#include "rhythm/rhythm_entry.h"
#include "supervision/bar_statistics.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {

constexpr char kCtrlC = 3;
constexpr char kCtrlP = 16;
constexpr char kCtrlU = 21;
constexpr char kEscape = 27;

bool isKey(const Context& ctx, char character) {
  return ctx.frame.keys.pendingKey.is(character);
}

// Keypad and cursor keys steer the tempo by scan code, whatever the character, so the
// keypad acts the same with Num Lock on or off.
bool isTempoKey(int code) {
  switch (code) {
    case scan::Home:
    case scan::Up:
    case scan::PgUp:
    case scan::Left:
    case scan::Keypad5:
    case scan::Right:
    case scan::End:
    case scan::Down:
    case scan::PgDn:
      return true;
    default:
      return false;
  }
}

void showQuitPrompt(Context& ctx, bool armed) {
  at(ctx, 11, 23);
  if (armed) {
    applyPreset(ctx, kHighlight);
    print(ctx, "   Q  : quit ");
    applyPreset(ctx, kNormal);
  } else {
    print(ctx, " ESC Q: quit ");
  }
}

void newRhythm(Context& ctx) {
  PageState& page = ctx.frame.page;
  ctx.engine.panelRedrawDue = false;
  ctx.pc.music().queueLowOff();
  ctx.pc.music().stopSound();
  ctx.engine.runState = Pause;
  // The Metronome page keeps its own way back (F9) across the entry.
  const int pageBeforeMetronome = page.savedPage;
  page.savedPage = page.visiblePage;
  page.visiblePage = kMainVideoPage;
  selectPage(ctx);
  enterRhythm(ctx);
  page.visiblePage = page.savedPage;
  page.savedPage = pageBeforeMetronome;
  returnToMainPage(ctx);
  ctx.load.statsThreshold = 256;
  drawMainPage(ctx);
  showAccentStatus(ctx);
  prepareRun(ctx);
  announcePage(ctx);
  showFreeMemory(ctx);
}

// The main-row digits 1 to 9 set the amount of the automatic change.
bool isMainRowDigit(const Context& ctx) {
  const PendingKey& key = ctx.frame.keys.pendingKey;
  return keyIn(ctx, "123456789") && key.scan >= scan::Digit1 && key.scan <= scan::Digit9;
}

// The key after ESC: Q ends the program, the control keys toggle their settings.
void escapeCommand(Context& ctx) {
  KeyState& keys = ctx.frame.keys;
  if (isKey(ctx, 'Q') || isKey(ctx, 'q')) {
    ctx.pc.music().stopSound();
    ctx.frame.page.visiblePage = kMainVideoPage;
    ctx.frame.page.currentPage = kMainPage;
    selectPage(ctx, kMainVideoPage);
    setColours(ctx, 7, 0);
    ctx.pc.text().setWidth(80);
    ctx.pc.text().clear();
    ctx.frame.programEnded = true;
    consumeKey(ctx);
    return;
  }
  keys.quitPending = false;
  showQuitPrompt(ctx, false);
  if (isKey(ctx, kEscape)) {
    keys.pendingKey = PendingKey::typed('\x7f');  // no command: reported as a false key
  } else if (isKey(ctx, kCtrlP)) {
    ctx.engine.trapMode = !ctx.engine.trapMode;
    setTrapCaption(ctx);
    consumeKey(ctx);
  } else if (isKey(ctx, kCtrlU)) {
    ctx.stats.fineTimeUnits = !ctx.stats.fineTimeUnits;
    ctx.stats.dateLineSuppression += ctx.stats.fineTimeUnits ? 1 : -1;
    toggleFineUnits(ctx);
    consumeKey(ctx);
  } else if (isKey(ctx, kCtrlC)) {
    ctx.autoTempo.correctionOn = !ctx.autoTempo.correctionOn;
    toggleCorrection(ctx);
    consumeKey(ctx);
  }
}

}  // namespace

void dispatchKey(Context& ctx) {
  KeyState& keys = ctx.frame.keys;
  if (keys.quitPending) {
    escapeCommand(ctx);
    if (keys.pendingKey.empty()) return;
  }
  if (switchPage(ctx)) return;

  AutoTempoState& autoTempo = ctx.autoTempo;
  if (isKey(ctx, kCtrlC) && !isIdle(ctx)) {
    ctx.engine.runState = Cancel;
    drawStatePanel(ctx);
    cancelRun(ctx);
  } else if (isKey(ctx, kEscape)) {
    keys.quitPending = true;
    showQuitPrompt(ctx, true);
  } else if (keyIn(ctx, "Rr")) {
    newRhythm(ctx);
  } else if (keyIn(ctx, "Aa")) {
    toggleAccent(ctx);
  } else if (isKey(ctx, ' ')) {
    stepRunState(ctx);
    if (!isIdle(ctx) && keys.keyRepeatCount > 1) {
      keys.keyRepeatCount -= 1;  // the next pass steps the run state again
      return;
    }
  } else if (isKey(ctx, '+')) {
    plusKey(ctx);
  } else if (isKey(ctx, '-')) {
    minusKey(ctx);
  } else if (isTempoKey(keys.pendingKey.scan)) {
    tempoKeyAction(ctx);
    afterKeypadTempo(ctx);
  } else if (isKey(ctx, '>')) {
    if (autoTempo.autoChange == -1)
      stopAutoChange(ctx);
    else if (autoTempo.autoChange == 0)
      startAccelerando(ctx);
  } else if (isKey(ctx, '.')) {
    if (autoTempo.autoChange != 0)
      stopAutoChange(ctx);
    else
      startAccelerando(ctx);
  } else if (isKey(ctx, '<')) {
    if (autoTempo.autoChange == 1)
      stopAutoChange(ctx);
    else if (autoTempo.autoChange == 0)
      startRallentando(ctx);
  } else if (isKey(ctx, ',')) {
    if (autoTempo.autoChange != 0)
      stopAutoChange(ctx);
    else
      startRallentando(ctx);
  } else if (isKey(ctx, '0') && keys.pendingKey.scan == scan::Digit0) {
    zeroAmount(ctx);
  } else if (isMainRowDigit(ctx)) {
    amountDigit(ctx, keys.pendingKey.character - '0');
  } else if (keyIn(ctx, "Bb")) {
    autoTempo.autoPerBeat = !autoTempo.autoPerBeat;
    showAmountUnit(ctx);
  } else if (isKey(ctx, '=')) {
    cycleDigitMode(ctx);
  } else if (keyIn(ctx, "Ss")) {
    ctx.engine.soundOn = !ctx.engine.soundOn;
    showSoundSetting(ctx);
  } else if (isKey(ctx, '{') && autoTempo.correctionOn) {
    autoTempo.tempoCorrection -= keys.keyRepeatCount;
    applyCorrection(ctx);
  } else if (isKey(ctx, '}') && autoTempo.correctionOn) {
    autoTempo.tempoCorrection += keys.keyRepeatCount;
    applyCorrection(ctx);
  } else if (!keys.pendingKey.empty()) {
    showFalseKey(ctx);
  }
  consumeKey(ctx);
}

}  // namespace rhythmate
