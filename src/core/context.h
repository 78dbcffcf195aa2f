// The one context object: all program-wide state, grouped by the subsystem that owns it.
// frame/ owns it and hands it down; an operation that needs only some groups takes those it
// changes and const references to those it reads.
#pragma once

#include "core/display_state.h"
#include "core/due_fields.h"
#include "core/engine_state.h"
#include "core/entry_dialog_state.h"
#include "core/frame_state.h"
#include "core/rhythm_model.h"
#include "core/supervision_state.h"
#include "core/tap_tempo_state.h"
#include "core/text_stream.h"
#include "platform/pc.h"

namespace rhythmate {

struct Context {
  // The program's state on one emulated PC; made once by the program (or a test fixture).
  explicit Context(Pc& machine) : pc(machine) {}
  Pc& pc;
  TextStream texts;
  FrameState frame;
  RhythmModel rhythm;
  EntryDialogState entry;
  EngineState engine;
  TempoState tempo;
  AutoTempoState autoTempo;
  TapTempoState taps;
  RhythmPageState rhythmPage;
  PendulumState pendulum;
  BarStatistics stats;
  LoadState load;
  KeyGuard guard;
  DueFields due;
};

}  // namespace rhythmate
