/*
 * Walks the beats in order along one cursor, layoutGroup and layoutColumnsUsed, so startBeatLayout
 * must run before beat 1 and placeBeat once per beat, ascending.
 */
#include "rhythm/beat_layout.h"

#include <string>

#include "core/display_state.h"
#include "core/rhythm_model.h"

namespace rhythmate {

void startBeatLayout(RhythmPageState& layout) {
  layout.layoutGroup = 1;
  layout.layoutColumnsUsed = 13;
}

void placeBeat(RhythmModel& rhythm, RhythmPageState& layout, int beat) {
  std::string label = std::to_string(rhythm.beatInterval[beat]);
  rhythm.beatLabel[beat] = label;
  // With 38 columns used, "12" still fits in columns 39 and 40, while "-12" opens the next group.
  if (static_cast<int>(label.size()) + layout.layoutColumnsUsed > kRhythmPageColumns) {
    ++layout.layoutGroup;
    layout.layoutColumnsUsed = 0;
  }
  if (layout.layoutGroup > kLastLineGroup) {
    // The page is full: the remaining beats sound but have no place on it.
    layout.layoutGroup = 0;
    for (int j = beat; j <= rhythm.beatCount; ++j) rhythm.beatRow[j] = 0;
    return;
  }
  rhythm.beatRow[beat] = layout.layoutGroup;
  rhythm.beatColumn[beat] = layout.layoutColumnsUsed + 1;
  layout.layoutColumnsUsed += static_cast<int>(label.size()) + 1;
}

}  // namespace rhythmate
