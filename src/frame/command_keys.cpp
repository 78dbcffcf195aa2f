#include "frame/command_keys.h"

#include <string>
#include <string_view>

#include "beat_pages/rhythm_page_layout.h"
#include "beat_pages/shown_page_due.h"
#include "core/context.h"
#include "core/message_line.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/pending_key.h"
#include "core/screen.h"
#include "core/state_queries.h"
#include "engine/auto_tempo.h"
#include "engine/bar_score.h"
#include "engine/run_states.h"
#include "engine/tap_tempo.h"
#include "engine/tempo_control.h"
#include "frame/due_fields.h"
#include "frame/page_switch_command.h"
#include "main_pages/main_page.h"
#include "main_pages/main_page_fields.h"
#include "platform/clock.h"
#include "platform/key_characters.h"
#include "platform/scan_codes.h"
#include "rhythm/accent.h"
#include "rhythm/rhythm_entry.h"
#include "supervision/bar_statistics.h"
#include "supervision/load_supervision.h"

namespace rhythmate {

bool keyIn(const Context& ctx, std::string_view set) {
  const PendingKey& key = ctx.frame.keys.pendingKey;
  return key.waiting && key.character != 0 && set.find(key.character) != std::string_view::npos;
}

namespace {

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
  // The Rhythm page is out of view during the entry: it is drawn once, for the rhythm the
  // entry accepted, and so is the note queue's text of each beat.
  drawRhythmLayout(ctx);
  buildBarScore(ctx);
  page.visiblePage = page.savedPage;
  page.savedPage = pageBeforeMetronome;
  returnToMainPage(ctx);
  ctx.load.statsThreshold = 256;
  drawMainPage(ctx);
  showAccentStatus(ctx);
  prepareRun(ctx);
  // The page in view at rest for the new run, before the page is announced.
  drawDueShownPage(ctx);
  announcePage(ctx);
  showFreeMemory(ctx);
  // The entry is over once the Main page shows its rhythm: the host may keep the answers.
  ctx.pc.entryTaken(
      {ctx.rhythm.rhythmText, ctx.entry.tempoAnswer, ctx.rhythm.accentsOn, ctx.tempo.tempo});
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

// What a command leaves of its key: done, or waiting to act again on the next pass.
enum class KeyLeft { Done, ForNextPass };

// One line of the key table: which key it takes, in which state, and what it does.
struct KeyCommand {
  bool (*takes)(const Context& ctx);
  KeyLeft (*act)(Context& ctx);
};

KeyLeft cancelTheRun(Context& ctx) {
  ctx.engine.runState = Cancel;
  drawStatePanel(ctx);
  cancelRun(ctx);
  return KeyLeft::Done;
}

KeyLeft armQuit(Context& ctx) {
  ctx.frame.keys.quitPending = true;
  showQuitPrompt(ctx, true);
  return KeyLeft::Done;
}

KeyLeft stepRun(Context& ctx) {
  KeyState& keys = ctx.frame.keys;
  stepRunState(ctx);
  if (!isIdle(ctx) && keys.keyRepeatCount > 1) {
    keys.keyRepeatCount -= 1;  // the next pass steps the run state again
    return KeyLeft::ForNextPass;
  }
  return KeyLeft::Done;
}

KeyLeft keypadTempo(Context& ctx) {
  tempoKeyAction(ctx.tempo, ctx.frame.keys, ctx.frame.page.currentPage == kMetronomePage);
  afterKeypadTempo(ctx);
  return KeyLeft::Done;
}

// "T" taps the beat: from the second tap of a series the taps set the tempo, through the
// same path as a tempo key. A key the guard folded counts as one tap: the presses it
// folded have no times of their own.
KeyLeft tapTempoKey(Context& ctx) {
  if (const auto tapped = addTap(ctx.taps, ctx.pc.clock().clockSeconds())) {
    ctx.tempo.tempo = *tapped;
    afterKeypadTempo(ctx);
  }
  return KeyLeft::Done;
}

// ">" stops a rallentando or starts an accelerando; "." stops any change or starts one.
KeyLeft fasterKey(Context& ctx) {
  if (ctx.autoTempo.autoChange == -1)
    stopAutoChange(ctx);
  else if (ctx.autoTempo.autoChange == 0)
    startAccelerando(ctx);
  return KeyLeft::Done;
}
KeyLeft fasterOrStopKey(Context& ctx) {
  if (ctx.autoTempo.autoChange != 0)
    stopAutoChange(ctx);
  else
    startAccelerando(ctx);
  return KeyLeft::Done;
}
// "<" stops an accelerando or starts a rallentando; "," stops any change or starts one.
KeyLeft slowerKey(Context& ctx) {
  if (ctx.autoTempo.autoChange == 1)
    stopAutoChange(ctx);
  else if (ctx.autoTempo.autoChange == 0)
    startRallentando(ctx);
  return KeyLeft::Done;
}
KeyLeft slowerOrStopKey(Context& ctx) {
  if (ctx.autoTempo.autoChange != 0)
    stopAutoChange(ctx);
  else
    startRallentando(ctx);
  return KeyLeft::Done;
}

KeyLeft togglePerBeat(Context& ctx) {
  ctx.autoTempo.autoPerBeat = !ctx.autoTempo.autoPerBeat;
  showAmountUnit(ctx);
  return KeyLeft::Done;
}

KeyLeft toggleSound(Context& ctx) {
  ctx.engine.soundOn = !ctx.engine.soundOn;
  showSoundSetting(ctx);
  return KeyLeft::Done;
}

KeyLeft correctDown(Context& ctx) {
  ctx.autoTempo.tempoCorrection -= ctx.frame.keys.keyRepeatCount;
  applyCorrection(ctx);
  return KeyLeft::Done;
}
KeyLeft correctUp(Context& ctx) {
  ctx.autoTempo.tempoCorrection += ctx.frame.keys.keyRepeatCount;
  applyCorrection(ctx);
  return KeyLeft::Done;
}

// A command that leaves its key done.
template <void (*command)(Context&)>
KeyLeft done(Context& ctx) {
  command(ctx);
  return KeyLeft::Done;
}

KeyLeft digitAmount(Context& ctx) {
  amountDigit(ctx, ctx.frame.keys.pendingKey.character - '0');
  return KeyLeft::Done;
}

// The key is one of these characters.
template <char... characters>
bool is(const Context& ctx) {
  return (isKey(ctx, characters) || ...);
}

bool ctrlCDuringARun(const Context& ctx) {
  return isKey(ctx, kCtrlC) && !isIdle(ctx);
}
bool tempoKey(const Context& ctx) {
  return isTempoKey(ctx.frame.keys.pendingKey.scan);
}
// The main-row 0; the keypad 0 (Insert with Num Lock on) is no command.
bool mainRowZero(const Context& ctx) {
  return isKey(ctx, '0') && ctx.frame.keys.pendingKey.scan == scan::Digit0;
}
// "{" and "}" steer the tempo correction only while it is switched on.
template <char brace>
bool correctionKey(const Context& ctx) {
  return isKey(ctx, brace) && ctx.autoTempo.correctionOn;
}

// The command keys, tried in this order; the first that takes the key acts. Order matters
// where a key would match two lines: the keypad "+" and "-" are the statistics keys, not
// tempo keys, and Ctrl+C cancels only a run that goes on (otherwise it is a false key).
// clang-format off
constexpr KeyCommand kKeyTable[] = {
    {ctrlCDuringARun,     cancelTheRun},
    {is<kEscape>,         armQuit},
    {is<'R', 'r'>,        done<newRhythm>},
    {is<'A', 'a'>,        done<toggleAccent>},
    {is<' '>,             stepRun},
    {is<'+'>,             done<plusKey>},
    {is<'-'>,             done<minusKey>},
    {tempoKey,            keypadTempo},
    {is<'T', 't'>,        tapTempoKey},
    {is<'>'>,             fasterKey},
    {is<'.'>,             fasterOrStopKey},
    {is<'<'>,             slowerKey},
    {is<','>,             slowerOrStopKey},
    {mainRowZero,         done<zeroAmount>},
    {isMainRowDigit,      digitAmount},
    {is<'B', 'b'>,        togglePerBeat},
    {is<'='>,             done<cycleDigitMode>},
    {is<'S', 's'>,        toggleSound},
    {correctionKey<'{'>,  correctDown},
    {correctionKey<'}'>,  correctUp},
};
// clang-format on

void actOnKey(Context& ctx) {
  KeyState& keys = ctx.frame.keys;
  if (keys.quitPending) {
    escapeCommand(ctx);
    if (keys.pendingKey.empty()) return;
  }
  if (switchPage(ctx)) return;

  for (const KeyCommand& command : kKeyTable) {
    if (!command.takes(ctx)) continue;
    if (command.act(ctx) == KeyLeft::ForNextPass) return;
    consumeKey(ctx);
    return;
  }
  if (!keys.pendingKey.empty()) showFalseKey(ctx);
  consumeKey(ctx);
}

}  // namespace

void dispatchKey(Context& ctx) {
  actOnKey(ctx);
  // The fields the command marked, before the pass reaches its next check point.
  drawDueFields(ctx);
}

}  // namespace rhythmate
