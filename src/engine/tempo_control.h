// The set tempo: every change goes through applyTempo, which clamps it to 32..255, renews
// the tempo text for the note queue, names it in Italian and redraws the tempo fields.
#pragma once

namespace rhythmate {

struct Context;

void applyTempo(Context& ctx);
void tempoKeyAction(Context& ctx);
void makeTempoText(Context& ctx);
void rebuildTempoLine(Context& ctx);
void refreshTempoDisplays(Context& ctx);

}  // namespace rhythmate
