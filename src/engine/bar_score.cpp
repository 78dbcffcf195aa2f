#include "engine/bar_score.h"

#include <cstdlib>

#include "core/context.h"
#include "core/state_queries.h"

namespace rhythmate {

BeatRests beatRestsFor(int interval) {
  BeatRests rests;
  int remaining = std::abs(interval) - 1;  // the sixteenths after the click
  int wholes = remaining / kSixteenthsPerWhole;
  if (wholes > 0) {
    rests.restText = "P1";
    rests.extraWholeRests = wholes - 1;
  }
  // The remaining sixteenths as four bits worth 8, 4, 2 and 1 (pause values 2, 4, 8, 16):
  // a run of set bits is one pause with dots, each dot adding half of what the one before
  // added; a run from the bit worth 8 lengthens the whole rest instead.
  int r = remaining % kSixteenthsPerWhole;
  int value = 1;
  int length = kSixteenthsPerWhole;
  bool dottable = wholes > 0;
  while (r > 0) {
    length /= 2;
    value *= 2;
    int bit = r / length;
    r %= length;
    if (bit == 1) {
      if (dottable) {
        rests.restText += '.';
      } else {
        rests.restText += "P" + std::to_string(value);
        dottable = true;
      }
    } else {
      dottable = false;
    }
  }
  return rests;
}

void buildBeatRests(Context& ctx, int beat) {
  RhythmModel& rhythm = ctx.rhythm;
  BeatRests rests = beatRestsFor(rhythm.beatInterval[beat]);
  rhythm.beatRestText[beat] = rests.restText;
  rhythm.beatExtraWholeRests[beat] = rests.extraWholeRests;
}

void buildBarScore(Context& ctx) {
  for (int beat = 1; beat <= ctx.rhythm.beatCount; ++beat) buildBeatRests(ctx, beat);
}

namespace {

// A count-in bar's click: its downbeat accented, whatever the accent switch says, so the
// bars can be counted; its other beats plain, whatever the rhythm accents.
int countInClickLevel(const Context& ctx, int beat) {
  if (!ctx.engine.soundOn) return 1;
  return beat == 1 ? 3 : 2;
}

}  // namespace

std::string beatText(const Context& ctx, int beat) {
  const int click = ctx.engine.countInQueued ? countInClickLevel(ctx, beat) : clickLevel(ctx, beat);
  return "MBMST" + ctx.tempo.tempoText + ctx.engine.clickText[click] +
         ctx.rhythm.beatRestText[beat];
}

}  // namespace rhythmate
