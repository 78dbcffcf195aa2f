// The sounds of the voices drawn in place of the speaker, computed once for a sample rate
// and a volume: one for a plain beat and one for an accent, each a few tens of milliseconds
// long, audible from its first frame and faded to silence by its last. No sample file: the
// program makes them itself, the same every time.
#pragma once

#include <vector>

#include "host/click_voice.h"

namespace rhythmate::host {

// The peak of either sound at full volume: -1 dBFS (10^(-1/20)).
inline constexpr double kVoicePeak = 0.89125093813374556;

struct VoiceSounds {
  std::vector<float> plain;
  std::vector<float> accent;
};

// The speaker's own voice has none (it sounds itself). volume: 0..1, scales the peak.
VoiceSounds makeVoiceSounds(ClickVoice voice, unsigned sampleRate, double volume);

}  // namespace rhythmate::host
