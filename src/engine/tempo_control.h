// The set tempo: every change goes through applyTempo, which clamps it to 32..255, renews
// the tempo text for the note queue, names it in Italian and redraws the tempo fields.
#pragma once

namespace rhythmate {

struct AutoTempoState;
struct Context;
struct KeyState;
struct TempoState;

// After every change of the set tempo: clamps it, renews the tempo text and name, redraws.
void applyTempo(Context& ctx);
// Keeps the set tempo to the note queue's 32..255 and marks it clamped when it was beyond;
// a tempo exactly at a limit is not clamped. 0 (no tempo given) becomes 120, unclamped.
// Returns tempoClamped.
bool clampTempo(TempoState& tempo);
// A cursor or keypad key, with its repeat count, steps or scales the set tempo; on the
// Metronome page the keys follow its pendulum scale (reversed). Not yet clamped.
void tempoKeyAction(TempoState& tempoState, const KeyState& keys, bool onMetronomePage);
// The tempo text the note queue is sent: the set tempo plus the correction.
void makeTempoText(TempoState& tempo, const AutoTempoState& autoTempo);
// Rebuilds the tempo-name standard line when the name or the direction changed.
void rebuildTempoLine(Context& ctx);
// Redraws the tempo on the page in view and shows the new tempo line on the message line
// when the rotation is at it.
void refreshTempoDisplays(Context& ctx);
// A tempo step kept within 31..256, so a step never leaves the range by more than one.
int clampTempoStep(int x);

}  // namespace rhythmate
