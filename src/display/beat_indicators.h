// The per-beat indicators: the Metronome page's page flipping and weight, the Blink page,
// and the Main page's small pendulum and beat line.
#pragma once

namespace rhythmate {

struct Context;

void updateBeatIndicators(Context& ctx);
void showBeatInfo(Context& ctx);
void updateBlinkPage(Context& ctx);
void showBlinkCounters(Context& ctx);
void showBlinkTempo(Context& ctx);
void enterMetronomePage(Context& ctx);
void updateMetronomePage(Context& ctx);
void selectPendulumPage(Context& ctx);
void updatePendulumWeight(Context& ctx);
void moveMiddleWeight(Context& ctx);
void showPageTempo(Context& ctx, int videoPage);

}  // namespace rhythmate
