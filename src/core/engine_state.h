// State of the beat engine: the bar score's click texts, the run states and bar timing,
// the set tempo, the automatic tempo change and the tempo correction.
#pragma once

#include <array>
#include <string>

#include "core/number_types.h"
#include "core/presets.h"

namespace rhythmate {

// The run states of the Main page's state panel, in the order the run-state key steps them.
enum RunState : int { Pause = 1, Run = 2, Finish = 3, Reset = 4, Cancel = 5 };

struct RunStateRow {
  std::string name;
  Preset nameStyle = kNormal;
  std::string caption;  // 8 characters
  Preset captionStyle = kNormal;
  std::string hint1, hint2;  // 12 characters each
  Preset hintStyle = kNormal;
};

struct EngineState {
  // Bar score.
  std::array<std::string, 4> clickText{};  // 1..3
  bool soundOn = true;
  // Run states.
  std::array<RunStateRow, 6> runStateTable{};  // 1..5
  RunState runState = Pause;
  int nextBeat = 1;
  int restChunk = 0;
  int chunkQueued = 0;
  int queueThreshold = 0;
  // Bar counts are single-precision reals, like the figures worked out from them.
  Single barsQueued = 0;
  Single barNumber = 0;
  int beatQueued = 1;
  int currentBeat = 1;
  bool pendulumRight = true;
  bool barStartArmed = false;
  bool beatStepDue = false;
  bool beatDisplayDue = false;
  bool beatStepLate = false;
  bool panelRedrawDue = false;
  bool barStarted = false;
  bool finishPending = false;
  bool trapMode = false;
  std::string statusText = "  Pause  ";
  // The count-in: bars in the run's rhythm and tempo before its first bar, accented on
  // their downbeat only; nothing is counted or measured in them.
  int countInBars = 0;         // given at start-up, 0 to 4
  int countInLeft = 0;         // count-in bars whose downbeat is still to be queued
  bool countInQueued = false;  // the bar now being queued belongs to the count-in
  bool countingIn = false;     // from the SPACE that starts a run until its first bar begins
};

// lineDirection that no direction matches: the next applyTempo builds the tempo line afresh.
inline constexpr int kTempoLineStale = -2;

struct TempoState {
  int tempo = 120;
  bool tempoClamped = false;
  std::string tempoText = "120";
  std::array<std::string, 17> tempoNames{};  // 1..16
  int tempoNameIndex = 10;
  int previousTempoNameIndex = 10;
  int lineDirection = kTempoLineStale;  // autoChange when the tempo line was last built
};

// shownCorrection after the correction was cut at a limit: the field shows it in alert colours.
inline constexpr int kCorrectionCutMark = 255;

struct AutoTempoState {
  int autoChange = 0;  // 1 accelerando, -1 rallentando, 0 constant
  int autoAmount = 1;
  bool autoPerBeat = true;
  int digitMode = 0;
  std::string autoSuffix;
  bool correctionOn = false;
  int tempoCorrection = 0;
  int shownCorrection = 0;
  int correctionStep = 256;
};

}  // namespace rhythmate
