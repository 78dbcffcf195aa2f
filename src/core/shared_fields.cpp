#include "core/shared_fields.h"

#include "core/context.h"
#include "core/numeric_helpers.h"
#include "core/screen.h"

namespace rhythmate {

void printTempoField(Context& ctx) {
  if (ctx.tempo.tempoClamped) {
    applyPreset(ctx, kAlert);
  } else if (ctx.autoTempo.autoChange != 0) {
    applyPreset(ctx, kContrast);
  }
  printNumberPicture(ctx, "###", ctx.tempo.tempo);
  applyPreset(ctx, kNormal);
}

void singleBeatStyle(Context& ctx) {
  // The one beat of a one-beat bar is lit in every other bar, so the bars can be told apart.
  applyPreset(ctx, realMod(ctx.engine.barNumber, 2) != 0 ? kInverse : kNormal);
}

}  // namespace rhythmate
