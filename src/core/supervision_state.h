// State of the statistics and supervision: bar timing, load supervision, keyboard guard.
#pragma once

#include <array>
#include <string>

#include "core/number_types.h"
#include "core/pending_key.h"

namespace rhythmate {

struct BarStatistics {
  // Clock readings (seconds since midnight), times and tempi, stored in single precision.
  Single clockNow = 0;
  Single clockBefore = 0;
  Single runStart = 0;
  Single elapsedAtBarStart = 0;
  Single lastBarSeconds = 0;
  Single actualTempo = 0;
  Single averageTempo = 0;
  int missedTimingAge = 0;  // kTimingJustMissed after a missed bar start, back up to 0 per bar
  bool fineTimeUnits = false;
  int dateLineSuppression = 0;
  bool dateRedrawNeeded = false;
  std::string lastTimeShown;
  int runningPhaseDrawn = 0;
  Single timerRedrawAt = 0;  // the run timer's reading at which it is drawn next
  int stoppedPhaseDrawn = 0;
  std::array<std::string, 9> spinnerChars{};  // 1..8
};

struct LoadState {
  float idlePasses = 0;
  int loadMargin = 0;
  int statsSuppression = 0;
  int statsThreshold = 256;
  std::array<std::string, 2> suppressionNotice{};
  int lastQueueCount = 0;
};

// missedTimingAge right after a bar start was missed: the bar's figures are not trusted.
inline constexpr int kTimingJustMissed = -2;

struct KeyGuard {
  PendingKey lookahead;  // a different key read ahead, for a later pass
  PendingKey collectedKey;
  int collectedCount = 0;
  bool collecting = true;
  int waitingKeys = 0;
  int heldEpisode = 0;
  float lastRepeatAt = 0;
  float heldSince = 0;
};

}  // namespace rhythmate
