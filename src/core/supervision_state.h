// State of the statistics and supervision: bar timing, load supervision, keyboard guard.
#pragma once

#include <array>
#include <string>

namespace rhythmate {

struct BarStatistics {
  float clockNow = 0;
  float clockBefore = 0;
  float runStart = 0;
  float elapsedAtBarStart = 0;
  float lastBarSeconds = 0;
  float actualTempo = 0;
  float averageTempo = 0;
  int missedTimingAge = 0;  // kTimingJustMissed after a missed bar start, back up to 0 per bar
  bool fineTimeUnits = false;
  int dateLineSuppression = 0;
  bool dateRedrawNeeded = false;
  std::string lastTimeShown;
  int runningPhaseDrawn = 0;
  float timerRedrawAt = 0;  // the run timer's reading at which it is drawn next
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

// No key text is "Free", so it marks an empty lookahead; "" means the last read found none.
// missedTimingAge right after a bar start was missed: the bar's figures are not trusted.
inline constexpr int kTimingJustMissed = -2;

inline constexpr const char* kFreeLookahead = "Free";

struct KeyGuard {
  std::string lookahead;  // kFreeLookahead, "" or the key text read ahead
  std::string collectedKey;
  int collectedScan = 0;
  int collectedCount = 0;
  bool collecting = true;
  int rawScan = 0;
  int waitingKeys = 0;
  int heldEpisode = 0;
  float lastRepeatAt = 0;
  float heldSince = 0;
};

}  // namespace rhythmate
