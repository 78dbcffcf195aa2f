// The video-type question and the colour presets it fills.
#pragma once

#include "core/frame_state.h"

namespace rhythmate {

struct Context;

void chooseVideoType(Context& ctx);
void fillPresets(Context& ctx, VideoType type);

}  // namespace rhythmate
