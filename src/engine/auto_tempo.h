// The automatic tempo change (accelerando, rallentando) and the tempo correction.
#pragma once

namespace rhythmate {

struct Context;

void setConstant(Context& ctx);
void startAccelerando(Context& ctx);
void startRallentando(Context& ctx);
void stopAutoChange(Context& ctx);
void stopAutoChangeAtLimit(Context& ctx);
void initAutoChange(Context& ctx);
void amountDigit(Context& ctx, int digit);
void zeroAmount(Context& ctx);
void showAmount(Context& ctx);
void cycleDigitMode(Context& ctx);
void correctTempo(Context& ctx);
void applyCorrection(Context& ctx);
void limitCorrection(Context& ctx);
void showCorrection(Context& ctx);
void toggleCorrection(Context& ctx);
void resetCorrection(Context& ctx);
void resetTempoControl(Context& ctx);

}  // namespace rhythmate
