// The voices' sounds as a listener meets them: their pitch, their level, a start on the very
// first frame and an end in silence before the next beat may be queued.
#include "host/sound/voice_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rhythmate::host {
namespace {

double peakOf(const std::vector<float>& sound) {
  double peak = 0;
  for (const float s : sound) peak = std::max(peak, std::fabs(static_cast<double>(s)));
  return peak;
}

// The pitch, from the sign changes in the loud part (the first half).
double pitchOf(const std::vector<float>& sound, unsigned rate) {
  const std::size_t half = sound.size() / 2;
  int changes = 0;
  for (std::size_t j = 1; j < half; ++j) changes += (sound[j - 1] < 0) != (sound[j] < 0);
  return changes / 2.0 / (static_cast<double>(half) / rate);
}

TEST(VoiceSounds, TheBeepIsAKilohertzAndTheAccentAFifthAbove) {
  for (const unsigned rate : {48000u, 44100u}) {
    const VoiceSounds beep = makeVoiceSounds(ClickVoice::Beep, rate, 1.0);
    EXPECT_NEAR(pitchOf(beep.plain, rate), 1000, 40) << rate;
    EXPECT_NEAR(pitchOf(beep.accent, rate), 1500, 60) << rate;
  }
}

TEST(VoiceSounds, TheWoodblocksAccentIsHigher) {
  for (const unsigned rate : {48000u, 44100u}) {
    const VoiceSounds wood = makeVoiceSounds(ClickVoice::Wood, rate, 1.0);
    EXPECT_GT(pitchOf(wood.accent, rate), 1.2 * pitchOf(wood.plain, rate)) << rate;
    EXPECT_NE(wood.plain, wood.accent);
  }
}

TEST(VoiceSounds, EachSoundsFromItsFirstFrameAndEndsBeforeTheShortestBeatsLastNote) {
  // The last 1/64 of the shortest beat, a sixteenth at tempo 255, begins this far in; the
  // next beat may not be queued before it.
  constexpr double kLastNoteOfShortestBeat = 3 * 15.0 / 255 / 4;
  for (const ClickVoice voice : {ClickVoice::Beep, ClickVoice::Wood}) {
    for (const unsigned rate : {48000u, 44100u}) {
      const VoiceSounds sounds = makeVoiceSounds(voice, rate, 1.0);
      for (const std::vector<float>* sound : {&sounds.plain, &sounds.accent}) {
        SCOPED_TRACE(std::string(clickVoiceName(voice)) + " at " + std::to_string(rate));
        ASSERT_FALSE(sound->empty());
        EXPECT_LT(static_cast<double>(sound->size()) / rate, kLastNoteOfShortestBeat);
        EXPECT_GE(static_cast<double>(sound->size()) / rate, 0.02);
        // Heard at once: the first frame is above a sixteen-bit file's quietest steps.
        EXPECT_GT(std::fabs(sound->front()), 4.0f / 32768);
        // No step into silence at the end: the last frames are far below the peak, falling.
        const std::vector<float> last(sound->end() - 10, sound->end());
        EXPECT_LT(peakOf(last), 0.01 * peakOf(*sound));
        // No pop at the start either: the first frames rise, never jump to the peak.
        const std::vector<float> first(sound->begin(), sound->begin() + rate / 10000);
        EXPECT_LT(peakOf(first), 0.5 * peakOf(*sound));
      }
    }
  }
}

TEST(VoiceSounds, PeakAtMinusOneDecibelAtFullVolumeAtEveryRate) {
  for (const ClickVoice voice : {ClickVoice::Beep, ClickVoice::Wood}) {
    for (const unsigned rate : {22050u, 44100u, 48000u, 96000u, 192000u}) {
      for (const double volume : {1.0, 0.5, 0.25}) {
        const VoiceSounds sounds = makeVoiceSounds(voice, rate, volume);
        const double expected = -1.0 + 20 * std::log10(volume);
        EXPECT_NEAR(20 * std::log10(peakOf(sounds.plain)), expected, 0.001)
            << clickVoiceName(voice) << " " << rate << " " << volume;
        EXPECT_NEAR(20 * std::log10(peakOf(sounds.accent)), expected, 0.001)
            << clickVoiceName(voice) << " " << rate << " " << volume;
      }
    }
  }
}

TEST(VoiceSounds, TheSameEveryTimeAndNoneForTheSpeakersOwnVoice) {
  const VoiceSounds once = makeVoiceSounds(ClickVoice::Wood, 48000, 0.8);
  const VoiceSounds again = makeVoiceSounds(ClickVoice::Wood, 48000, 0.8);
  EXPECT_EQ(once.plain, again.plain);
  EXPECT_EQ(once.accent, again.accent);
  const VoiceSounds speaker = makeVoiceSounds(ClickVoice::Speaker, 48000, 1.0);
  EXPECT_TRUE(speaker.plain.empty());
  EXPECT_TRUE(speaker.accent.empty());
  const VoiceSounds mute = makeVoiceSounds(ClickVoice::Beep, 48000, 0.0);
  EXPECT_EQ(peakOf(mute.plain), 0.0);
}

}  // namespace
}  // namespace rhythmate::host
