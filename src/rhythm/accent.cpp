#include "rhythm/accent.h"

#include "core/context.h"
#include "core/screen.h"

namespace rhythmate {

void toggleAccent(Context& ctx) {
  RhythmModel& rhythm = ctx.rhythm;
  rhythm.accentsOn = !rhythm.accentsOn;
  // Only a beat that can carry an accent changes its colour on the mini pendulum.
  int shown = ctx.engine.currentBeat;
  MainPageDue& due = ctx.due.mainPage;
  if (shown == 1 || (shown > 1 && shown <= kMaxBeats && rhythm.beatInterval[shown] < 0))
    due.miniPendulum = true;
  due.accentField = true;
}

}  // namespace rhythmate
