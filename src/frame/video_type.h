// The video-type question and the colour presets it fills.
#pragma once

#include "core/frame_state.h"

namespace rhythmate {

struct Context;

// Asks which kind of display this is at start-up and fills the colour presets for it.
void chooseVideoType(Context& ctx);
// Fills the six colour presets for the display kind.
void fillPresets(Context& ctx, VideoType type);

}  // namespace rhythmate
