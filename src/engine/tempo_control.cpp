#include "engine/tempo_control.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/context.h"
#include "core/message_keys.h"
#include "core/message_line.h"
#include "core/number_types.h"
#include "core/numeric_helpers.h"
#include "core/page_ids.h"
#include "core/page_switching.h"
#include "core/screen.h"
#include "core/shared_fields.h"
#include "core/standard_lines.h"
#include "core/state_queries.h"
#include "engine/auto_tempo.h"
#include "platform/mml_parser.h"
#include "platform/scan_codes.h"
#include "supervision/keyboard_guard.h"
#include "supervision/load_supervision.h"

namespace rhythmate {
namespace {

constexpr char kNoteGlyph = 14;                      // the musical note of the PC character set
constexpr char kTripleBar = static_cast<char>(240);  // "≡"

// The upper ends of the Italian tempo names 1..15; above the last is "Prestissimo".
constexpr int kTempoNameLimits[] = {40,  50,  55,  60,  65,  70,  75, 90,
                                    100, 120, 130, 150, 160, 170, 210};

// Counts the limits the tempo exceeds, so a tempo equal to a limit keeps the lower name: 120
// exceeds nine limits and gives 10, 121 gives 11. Above 210 the result is 16, so the name table
// needs entries 1 to 16.
int tempoNameIndexFor(int tempo) {
  int index = 1;
  for (int limit : kTempoNameLimits) {
    if (tempo > limit) ++index;
  }
  return index;
}

// The banner behind the tempo name: two halves of bars and notes, 40 characters.
std::string tempoLinePattern() {
  std::string line = "#";
  // Each half is one '#', six groups of three and a closing bar: 1 + 18 + 1 = 20 characters.
  for (int i = 0; i < 6; ++i) line += {kTripleBar, kNoteGlyph, kTripleBar};
  line += kTripleBar;
  line += '#';
  for (int i = 0; i < 6; ++i) line += {kTripleBar, kTripleBar, kNoteGlyph};
  line += kTripleBar;
  return line;
}

void showTempoOnRhythmPage(Context& ctx) {
  selectPage(ctx, kRhythmVideoPage);
  at(ctx, 2, 18);
  printTempoField(ctx);
  returnToMainPage(ctx);
}

// A product or quotient of the tempo keys: single precision, then halves away from zero,
// stored as the 16-bit tempo.
int roundedTempo(Single value) {
  return toInt16(roundHalfAway(static_cast<double>(value)));
}

// A sum or difference of the tempo keys, limited to one beyond each tempo limit. The step is
// counted wide and the sum held to the 16-bit tempo's range: a count of thousands of held
// keystrokes must clamp, not overflow.
int steppedTempo(int tempo, long step) {
  using Int16Range = std::numeric_limits<std::int16_t>;
  return clampTempoStep(
      static_cast<int>(std::clamp<long>(tempo + step, Int16Range::min(), Int16Range::max())));
}

}  // namespace

void applyTempo(Context& ctx) {
  TempoState& tempo = ctx.tempo;
  AutoTempoState& autoTempo = ctx.autoTempo;
  LoadState& load = ctx.load;

  autoTempo.correctionStep = 256;
  if (clampTempo(tempo)) stopAutoChangeAtLimit(ctx);
  if (autoTempo.correctionOn) {
    limitCorrection(autoTempo, tempo);
    ctx.due.mainPageNow.correction = true;
    drawMarkedFields(ctx);
  }
  makeTempoText(tempo, autoTempo);

  if (tempo.tempo >= load.statsThreshold && load.statsSuppression == 0) {
    suppressStatistics(ctx, SuppressionReason::Tempo);
  }
  if (tempo.tempo < load.statsThreshold && load.statsSuppression > 0) {
    load.loadMargin = streakUp(load.loadMargin);
    guardKeyboard(ctx);
    if (ctx.guard.collectedCount < 2 && isIdle(ctx)) resumeStatistics(ctx);
  }

  tempo.previousTempoNameIndex = tempo.tempoNameIndex;
  tempo.tempoNameIndex = tempoNameIndexFor(tempo.tempo);
  rebuildTempoLine(ctx);
}

bool clampTempo(TempoState& tempo) {
  tempo.tempoClamped = false;
  // The set tempo keeps to the range the note queue accepts.
  if (tempo.tempo == 0) {
    tempo.tempo = 120;
  } else if (tempo.tempo < kMusicMinTempo) {
    tempo.tempo = kMusicMinTempo;
    tempo.tempoClamped = true;
  } else if (tempo.tempo > kMusicMaxTempo) {
    tempo.tempo = kMusicMaxTempo;
    tempo.tempoClamped = true;
  }
  return tempo.tempoClamped;
}

void tempoKeyAction(TempoState& tempoState, const KeyState& keys, bool onMetronomePage) {
  // On the Metronome page the keys follow its pendulum scale, 32 at the top and 255 at the
  // bottom: the upward keys lower the tempo.
  static const Single kFourthRootOfHalf = 1.0f / std::sqrt(std::sqrt(2.0f));
  const long count = keys.keyRepeatCount;
  int& tempo = tempoState.tempo;
  const Single current = static_cast<Single>(tempo);

  switch (keys.pendingKey.scan) {
    case scan::Home:
      tempo = roundedTempo(onMetronomePage ? current * 0.5f : current * 2.0f);
      break;
    case scan::Up:
      tempo = steppedTempo(tempo, (onMetronomePage ? -10 : 10) * count);
      break;
    case scan::PgUp:
      tempo = roundedTempo(onMetronomePage ? current * kFourthRootOfHalf : current * 1.5f);
      break;
    case scan::Left:
      tempo = steppedTempo(tempo, -count);
      break;
    case scan::Keypad5:
      tempo = 120;
      break;
    case scan::Right:
      tempo = steppedTempo(tempo, count);
      break;
    case scan::End:
      tempo = roundedTempo(onMetronomePage ? current / 0.5f : current / 2.0f);
      break;
    case scan::Down:
      tempo = steppedTempo(tempo, (onMetronomePage ? 10 : -10) * count);
      break;
    case scan::PgDn:
      tempo = roundedTempo(onMetronomePage ? current / kFourthRootOfHalf : current / 1.5f);
      break;
    default:
      break;
  }
}

void makeTempoText(TempoState& tempo, const AutoTempoState& autoTempo) {
  tempo.tempoText = std::to_string(tempo.tempo + autoTempo.tempoCorrection);
}

void rebuildTempoLine(Context& ctx) {
  TempoState& tempo = ctx.tempo;
  const AutoTempoState& autoTempo = ctx.autoTempo;
  // The direction counts as well as the name, since the suffix in the title depends on the
  // automatic change.
  if (autoTempo.autoChange != tempo.lineDirection ||
      tempo.tempoNameIndex != tempo.previousTempoNameIndex) {
    std::string line = tempoLinePattern();
    const std::string& name = tempo.tempoNames[tempo.tempoNameIndex];
    const std::string title = "  " + name + autoTempo.autoSuffix + "  ";
    const double length = static_cast<double>(name.size() + autoTempo.autoSuffix.size());
    // Centres the name, with two blanks on each side. Five characters give 17.5 - 1 = 16.5, which
    // rounds to the even 16, so the title fills columns 16 to 24.
    const int start = static_cast<int>(std::nearbyint((40.0 - length) / 2.0 - 1.0));
    // Written over the pattern in place: the line never grows beyond its 40 characters.
    for (std::size_t i = 0; i < title.size(); ++i) {
      const int column = start + static_cast<int>(i);  // 1-based
      if (column >= 1 && column <= 40) line[column - 1] = title[i];
    }
    ctx.frame.standardLines[kTempoLine] = line;
  }
  // Stored only after the comparison above. The displays are refreshed even when the line is
  // unchanged, as the number may differ under the same name.
  tempo.lineDirection = autoTempo.autoChange;
  refreshTempoDisplays(ctx);
}

void refreshTempoDisplays(Context& ctx) {
  const int page = ctx.frame.page.currentPage;
  const MessageLine& message = ctx.frame.message;
  const KeyGuard& guard = ctx.guard;
  const LoadState& load = ctx.load;

  // Drawn by the keyboard-guard read that follows, before the tempo message.
  if (page == kMetronomePage) ctx.due.beatPagesNow.pendulumWeight = true;
  if (page == kBlinkPage && load.statsSuppression == 0) ctx.due.beatPagesNow.blinkTempo = true;
  if (page == kRhythmPage) showTempoOnRhythmPage(ctx);
  guardKeyboard(ctx);

  if (guard.collectedCount < 2 && message.standardIndex == kTempoLine &&
      (load.statsSuppression == 0 || isIdle(ctx)) &&
      message.shownKey.starts_with(kStandardPrefix) &&
      message.shownKey != tempoMessageKey(ctx.tempo.tempoNameIndex, ctx.autoTempo.autoChange)) {
    requestMessage(ctx, tempoMessageKey(ctx.tempo.tempoNameIndex, ctx.autoTempo.autoChange), "", 6,
                   kNotice, kContrast);
    showMessage(ctx);
  }
  if (ctx.autoTempo.autoChange == 0 && guard.collectedCount == 0) reliefStep(ctx);

  if (ctx.frame.page.currentPage != kMainPage) return;
  at(ctx, 21, 16);
  printTempoField(ctx);
  guardKeyboard(ctx);
  if (guard.collectedCount < 2 && !isIdle(ctx)) {
    ctx.due.mainPageNow.mainTempo = true;
    drawMarkedFields(ctx);  // before the normal colours are set again
  }
  applyPreset(ctx, kNormal);
  if (guard.collectedCount < 2 &&
      (isIdle(ctx) || (ctx.engine.barNumber == 1 && load.statsSuppression == 0 &&
                       ctx.frame.page.visiblePageOverride == kNoPageHeld))) {
    ctx.due.mainPageNow.nominalBarTime = true;
    drawMarkedFields(ctx);
  }
}

int clampTempoStep(int x) {
  return std::clamp(x, 31, 256);
}

}  // namespace rhythmate
