// The automatic tempo change (accelerando, rallentando) and the tempo correction.
#pragma once

namespace rhythmate {

struct AutoTempoState;
struct BarStatistics;
struct Context;
struct EngineState;
struct TempoState;

// Ends the automatic change and shows "Constant" with the amount.
void setConstant(Context& ctx);
// Starts raising the tempo by the amount each beat or bar (">" or ".").
void startAccelerando(Context& ctx);
// Starts lowering the tempo by the amount each beat or bar ("<" or ",").
void startRallentando(Context& ctx);
// Stops the automatic change at the tempo reached, rebuilds the tempo line, and takes the key.
void stopAutoChange(Context& ctx);
// Ends the automatic change of a running bar when the tempo was clamped at 32 or 255.
void stopAutoChangeAtLimit(Context& ctx);
// The change's step as a beat is queued: the set tempo moves by the amount, after every beat
// or, per bar, after the bar's last beat. Not yet clamped; true when the tempo moved.
bool stepAutoChange(TempoState& tempo, const AutoTempoState& autoTempo, bool lastBeatOfBar);
// Amount 1, constant tempo, per-beat unit: the automatic change after each rhythm entry.
void initAutoChange(Context& ctx);
// A main-row digit sets, adds to or subtracts from the amount, as the digit mode says.
void amountDigit(Context& ctx, int digit);
// The main-row 0: the amount becomes 0, so the change holds the tempo where it is.
void zeroAmount(Context& ctx);
// "=" steps what a digit does to the amount: set, add, subtract; marks its field as due.
void cycleDigitMode(Context& ctx);
// Every second bar queued, while the correction is on, steers the correction toward the
// measured tempo in steps that shrink as it settles; not yet limited. True when it steered.
bool steerCorrection(AutoTempoState& autoTempo, const TempoState& tempo, const EngineState& engine,
                     const BarStatistics& stats);
// As a beat is queued: steers the correction and, when it did, applies it.
void correctTempo(Context& ctx);
// Keeps the correction within the note queue's range and renews the tempo text and field.
void applyCorrection(Context& ctx);
// Cuts the correction so that tempo plus correction stays within 32..255, marking it cut;
// a sum exactly at a limit is not cut.
void limitCorrection(AutoTempoState& autoTempo, const TempoState& tempoState);
// ESC Ctrl+C: marks the correction label as due (shown when switched on, cleared with the
// field when switched off) and drops the correction when switched off.
void toggleCorrection(Context& ctx);
// No correction, and the next step may be as large as the note queue allows.
void resetCorrection(AutoTempoState& autoTempo);
// After each rhythm entry: correction off, per-beat constant change, digit mode set (its
// field marked as due).
void resetTempoControl(Context& ctx);

}  // namespace rhythmate
