// The one context object: all program-wide state, grouped by the subsystem that owns it.
// Operations are free functions that take the context.
#pragma once

#include "display/display_state.h"
#include "engine/engine_state.h"
#include "frame/frame_state.h"
#include "pages/text_stream.h"
#include "platform/pc.h"
#include "rhythm/rhythm_model.h"
#include "supervision/supervision_state.h"

namespace rhythmate {

struct Context {
  explicit Context(Pc& machine) : pc(machine) {}
  Pc& pc;
  TextStream texts;
  FrameState frame;
  RhythmModel rhythm;
  EngineState engine;
  TempoState tempo;
  AutoTempoState autoTempo;
  RhythmPageState rhythmPage;
  PendulumState pendulum;
  BarStatistics stats;
  LoadState load;
  KeyGuard guard;
};

}  // namespace rhythmate
