/*
 * Fills the rhythm model from the typed line in a fixed order. The items are scanned, then an
 * empty line or the shorthand replaces them, and only then are the signature unit, the table sizes
 * and the page places derived, since all three depend on the final beat count. An interval of 0,
 * which is also what an unreadable item yields, ends the analysis before acceptance.
 */
#include "rhythm/rhythm_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/context.h"
#include "core/screen.h"
#include "rhythm/beat_layout.h"
#include "rhythm/interval_conversion.h"

namespace rhythmate {

namespace {

// The items of the line: maximal runs of characters other than the blank, at most
// kMaxBeats of them. Returns how many were found.
int scanItems(RhythmModel& rhythm) {
  std::string_view line = rhythm.rhythmText;
  rhythm.beatCount = 0;
  rhythm.barLength = 0;
  std::size_t pos = 0;
  // Items beyond kMaxBeats are ignored without a message.
  while (rhythm.beatCount < kMaxBeats) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) break;
    std::size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    int interval = convertInterval(line.substr(pos, end - pos));
    pos = end;
    ++rhythm.beatCount;
    rhythm.beatInterval[rhythm.beatCount] = interval;
    // A minus sign marks an accent, so only the magnitude adds to the bar's length.
    rhythm.barLength += static_cast<float>(std::abs(interval));
  }
  return rhythm.beatCount;
}

// Signs count too: "-4 4 4" is not uniform.
bool allIntervalsEqualFirst(const RhythmModel& rhythm) {
  for (int i = 2; i <= rhythm.beatCount; ++i) {
    if (rhythm.beatInterval[i] != rhythm.beatInterval[1]) return false;
  }
  return true;
}

void useDefaultBar(Context& ctx) {
  RhythmModel& rhythm = ctx.rhythm;
  rhythm.rhythmText = "4 4 4 4";
  rhythm.beatCount = 4;
  for (int i = 1; i <= 4; ++i) rhythm.beatInterval[i] = 4;
  rhythm.barLength = 16;
  applyPreset(ctx, kInverse);
  printAt(ctx, 9, 14, "4 4 4 4");
  ctx.pc.text().newLine();
  applyPreset(ctx, kNormal);
}

// "-n L": n beats of L, echoed expanded behind the prompt.
void expandShorthand(Context& ctx) {
  RhythmModel& rhythm = ctx.rhythm;
  // "-3 4" becomes three beats of 4 with a bar length of 12; a larger count is capped at
  // kMaxBeats.
  int count = std::min(-rhythm.beatInterval[1], kMaxBeats);
  // Read before the loop below, which overwrites the first two intervals. Its sign is kept, so "-3
  // -4" gives three beats of -4.
  int interval = rhythm.beatInterval[2];
  rhythm.beatCount = count;
  for (int i = 1; i <= count; ++i) rhythm.beatInterval[i] = interval;
  rhythm.barLength = static_cast<float>(count) * static_cast<float>(std::abs(interval));
  applyPreset(ctx, kContrast);
  at(ctx, 9, 14);
  for (int i = 1; i <= count; ++i) ctx.pc.text().writeNumber(static_cast<float>(interval));
  applyPreset(ctx, kNormal);
  // The echo can end lower than the typed line did, and the entry dialog uses this row to scroll
  // and to blank.
  ctx.entry.entryEndRow = ctx.pc.text().cursorRow();
}

int signatureUnitOf(const RhythmModel& rhythm, bool uniform) {
  if (rhythm.beatCount == 1 || !uniform) return 1;
  switch (rhythm.beatInterval[1]) {
    case 4:
      return 4;
    case 6:
      return 2;
    case 2:
      // "2 2 2" gives 2, but "2 2 2 2" gives 1.
      return rhythm.beatCount == 3 || rhythm.beatCount == 6 ? 2 : 1;
    default:
      return 1;
  }
}

void resizeBeatTables(RhythmModel& rhythm) {
  // Beats are numbered from 1, so each table has an unused entry 0.
  std::size_t size = static_cast<std::size_t>(rhythm.beatCount) + 1;
  rhythm.beatLabel.assign(size, std::string());
  rhythm.beatRow.assign(size, 0);
  rhythm.beatColumn.assign(size, 0);
  rhythm.beatRestText.assign(size, std::string());
  rhythm.beatExtraWholeRests.assign(size, 0);
}

void reportIllegalInterval(Context& ctx, int beat) {
  ctx.pc.beep();
  applyPreset(ctx, kAlert);
  at(ctx, 25, 1);
  printNumberPicture(ctx, "Interval ### has illegal size,respecify_!", beat);
  applyPreset(ctx, kNormal);
}

}  // namespace

void analyseRhythm(Context& ctx) {
  RhythmModel& rhythm = ctx.rhythm;
  applyPreset(ctx, kHighlight);
  printAt(ctx, 25, 1, "    WAIT......analyzing rhythm......    ");
  applyPreset(ctx, kNormal);
  ctx.pc.text().locate(1, 1);

  int items = scanItems(rhythm);
  bool uniform = allIntervalsEqualFirst(rhythm);
  if (items == 0) {
    useDefaultBar(ctx);
    uniform = true;
  } else if (items == 2 && rhythm.beatInterval[1] < 0) {
    // Two items with the first negative are taken as shorthand, so "-4 6" means four beats of 6,
    // not an accented 4 and a 6. The typed pair differs, but the expanded beats are equal, hence
    // uniform is set again.
    expandShorthand(ctx);
    uniform = true;
  }
  rhythm.signatureUnit = signatureUnitOf(rhythm, uniform);

  resizeBeatTables(rhythm);

  // The beats' places on the Rhythm page, which a PC without pages does not have.
  RhythmPageState& layout = ctx.rhythmPage;
  startBeatLayout(layout);
  for (int i = 1; i <= rhythm.beatCount; ++i) {
    if (rhythm.beatInterval[i] == 0) {
      reportIllegalInterval(ctx, i);
      return;
    }
    // Once the page is full only the placing stops; the loop still checks the remaining intervals
    // for 0.
    if (!ctx.frame.noVideoPages && layout.layoutGroup > 0) placeBeat(rhythm, layout, i);
  }

  rhythm.rhythmAccepted = true;
}

}  // namespace rhythmate
