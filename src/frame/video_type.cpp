/*
 * Asks for the display kind in a loop that ends with a valid key or the interrupt key, then copies
 * that kind's row of the colour table into ctx.frame.presets. The column mode must be settled
 * before the question, because columnOffset picks the default that Enter takes.
 */
#include "frame/video_type.h"

#include <string_view>

#include "core/context.h"
#include "core/screen.h"
#include "platform/user_interrupt.h"

namespace rhythmate {
namespace {

// Foreground on background for presets 1 to 6, per display kind.
constexpr ColourPreset kPresetTable[4][6] = {
    {{7, 1}, {14, 4}, {1, 7}, {15, 2}, {1, 3}, {3, 1}},  // Color
    {{7, 0}, {15, 0}, {0, 7}, {15, 7}, {0, 7}, {8, 0}},  // B&W
    {{7, 1}, {15, 1}, {1, 7}, {15, 7}, {0, 7}, {7, 1}},  // Mono&gray
    {{7, 0}, {15, 0}, {0, 7}, {1, 6}, {9, 0}, {8, 0}},   // Hercules&MDA
};

}  // namespace

void fillPresets(Context& ctx, VideoType type) {
  ctx.frame.videoType = type;
  for (int n = 1; n <= 6; ++n) {
    // The enum value is the row index, so VideoType and the table must keep the same order.
    // Presets count from 1 and columns from 0: preset 2 of the first row is {14, 4}.
    ctx.frame.presets[n] = kPresetTable[static_cast<int>(type)][n - 1];
  }
}

void chooseVideoType(Context& ctx) {
  bool fortyColumns = ctx.frame.columnOffset == 0;
  setColours(ctx, 0, 7);
  printAt(ctx, 23, 7, "Select video type: ");
  print(ctx, fortyColumns ? "[C]/B/M/H" : "C/B/M/[H]");
  setColours(ctx, 7, 0);
  printAt(ctx, 24, 1, "C=Color B=B&W M=Mono&gray H=Hercules&MDA");
  const Pc::AwaitingAnswer awaitingAnswer(ctx.pc);
  for (;;) {
    std::string key = ctx.pc.inkey();
    if (key.empty()) {
      ctx.pc.idleWait();
      continue;
    }
    // A key of more than one character becomes a null character, which matches no case and ends in
    // the beep.
    char choice = key.size() == 1 ? key[0] : '\0';
    if (choice == kInterruptKey) throw UserInterrupt{};
    if (choice == '\r') choice = fortyColumns ? 'C' : 'H';
    // clang-format off
    switch (choice) {
      case 'C': case 'c': fillPresets(ctx, VideoType::Color); return;
      case 'B': case 'b': fillPresets(ctx, VideoType::BlackWhite); return;
      case 'M': case 'm': fillPresets(ctx, VideoType::MonoGray); return;
      case 'H': case 'h': fillPresets(ctx, VideoType::Hercules); return;
      default: ctx.pc.beep(); break;
    }
    // clang-format on
  }
}

}  // namespace rhythmate
