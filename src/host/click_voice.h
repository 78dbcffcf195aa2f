// The voice the clicks sound in: the emulated PC speaker's own, or one the host draws in its
// place on the speaker's very frames (a short tone, a woodblock) that is heard on a laptop's
// speakers and through a mix.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rhythmate::host {

enum class ClickVoice { Speaker, Beep, Wood };

inline constexpr std::array<ClickVoice, 3> kClickVoices = {ClickVoice::Speaker, ClickVoice::Beep,
                                                           ClickVoice::Wood};

// The voice's name as the command line gives it.
constexpr std::string_view clickVoiceName(ClickVoice voice) {
  switch (voice) {
    case ClickVoice::Beep:
      return "beep";
    case ClickVoice::Wood:
      return "wood";
    case ClickVoice::Speaker:
      break;
  }
  return "speaker";
}

constexpr std::optional<ClickVoice> clickVoiceNamed(std::string_view name) {
  for (const ClickVoice voice : kClickVoices) {
    if (clickVoiceName(voice) == name) return voice;
  }
  return std::nullopt;
}

}  // namespace rhythmate::host
