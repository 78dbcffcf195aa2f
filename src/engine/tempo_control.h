// The set tempo: every change goes through applyTempo, which clamps it to 32..255, renews
// the tempo text for the note queue, names it in Italian and redraws the tempo fields.
#pragma once

namespace rhythmate {

struct Context;

// After every change of the set tempo: clamps it, renews the tempo text and name, redraws.
void applyTempo(Context& ctx);
// A cursor or keypad key steps or scales the tempo (reversed on the Metronome page).
void tempoKeyAction(Context& ctx);
// The tempo text the note queue is sent: the set tempo plus the correction.
void makeTempoText(Context& ctx);
// Rebuilds the tempo-name standard line when the name or the direction changed.
void rebuildTempoLine(Context& ctx);
// Redraws the tempo on the page in view and shows the new tempo line on the message line
// when the rotation is at it.
void refreshTempoDisplays(Context& ctx);

}  // namespace rhythmate
