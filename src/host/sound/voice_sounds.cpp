#include "host/sound/voice_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace rhythmate::host {
namespace {

// One damped partial of the woodblock: its pitch against the lowest, its level and how fast
// it dies away.
struct Partial {
  double ratio;
  double level;
  double decaySeconds;  // to 1/e
};

// A voice's sound for one kind of beat.
struct Shape {
  double seconds;         // the whole sound
  double attackSeconds;   // a straight rise that starts above silence, so the first frame sounds
  double releaseSeconds;  // a half cosine down to silence at the end
  double pitch;           // the tone, or the woodblock's lowest partial, in hertz
};

// Each ends before the last 1/64 of a beat of one sixteenth at the fastest tempo begins
// (44 ms in), while the next beat may not be queued yet: a tail never outlasts what the
// sinks know of the notes.
constexpr Shape kBeepPlain{0.030, 0.002, 0.010, 1000};
constexpr Shape kBeepAccent{0.030, 0.002, 0.010, 1500};
constexpr Shape kWoodPlain{0.040, 0.00025, 0.006, 800};
constexpr Shape kWoodAccent{0.040, 0.00025, 0.006, 1200};

// The modes of a small hard block: inharmonic, the higher ones dying faster. An accent is
// struck harder, so its higher partials ring louder.
constexpr Partial kWoodPartialsPlain[] = {
    {1.0, 1.0, 0.011}, {2.32, 0.5, 0.006}, {4.25, 0.25, 0.003}};
constexpr Partial kWoodPartialsAccent[] = {
    {1.0, 1.0, 0.011}, {2.32, 0.75, 0.006}, {4.25, 0.5, 0.003}};
// The knock of the strike: a burst of noise a few milliseconds long, from a fixed seed.
constexpr double kKnockLevel = 0.4;
constexpr double kKnockDecaySeconds = 0.001;
constexpr std::uint32_t kKnockSeed = 0x2545F491u;

std::size_t framesOf(double seconds, unsigned rate) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(seconds * rate)));
}

// The envelope at frame j of n: the rise, the level, and the fall to silence after the end.
double envelope(const Shape& shape, std::size_t j, std::size_t n, unsigned rate) {
  const std::size_t attack = framesOf(shape.attackSeconds, rate);
  const std::size_t release = std::min(n, framesOf(shape.releaseSeconds, rate));
  double level = 1;
  if (j < attack) level = static_cast<double>(j + 1) / static_cast<double>(attack);
  if (n - j <= release) {
    level *= 0.5 * (1 - std::cos(std::numbers::pi * static_cast<double>(n - j) /
                                 static_cast<double>(release + 1)));
  }
  return level;
}

std::vector<double> beep(const Shape& shape, unsigned rate) {
  const std::size_t n = framesOf(shape.seconds, rate);
  std::vector<double> sound(n);
  const double step = 2 * std::numbers::pi * shape.pitch / rate;
  for (std::size_t j = 0; j < n; ++j) {
    sound[j] = envelope(shape, j, n, rate) * std::cos(step * static_cast<double>(j));
  }
  return sound;
}

template <std::size_t N>
std::vector<double> wood(const Shape& shape, const Partial (&partials)[N], unsigned rate) {
  const std::size_t n = framesOf(shape.seconds, rate);
  std::vector<double> sound(n);
  std::uint32_t noise = kKnockSeed;
  double lastNoise = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const double t = static_cast<double>(j) / rate;
    double value = 0;
    for (const Partial& partial : partials) {
      value += partial.level * std::exp(-t / partial.decaySeconds) *
               std::cos(2 * std::numbers::pi * shape.pitch * partial.ratio * t);
    }
    // xorshift32; the difference of two draws keeps the knock's low end out.
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const double draw = static_cast<double>(noise) / 4294967295.0 * 2 - 1;
    value += kKnockLevel * std::exp(-t / kKnockDecaySeconds) * 0.5 * (draw - lastNoise);
    lastNoise = draw;
    sound[j] = envelope(shape, j, n, rate) * value;
  }
  return sound;
}

std::vector<float> scaledToPeak(const std::vector<double>& sound, double peak) {
  double loudest = 0;
  for (const double s : sound) loudest = std::max(loudest, std::fabs(s));
  std::vector<float> scaled(sound.size());
  if (loudest == 0) return scaled;
  for (std::size_t j = 0; j < sound.size(); ++j) {
    scaled[j] = static_cast<float>(sound[j] * peak / loudest);
  }
  return scaled;
}

}  // namespace

VoiceSounds makeVoiceSounds(ClickVoice voice, unsigned sampleRate, double volume) {
  const double peak = kVoicePeak * std::clamp(volume, 0.0, 1.0);
  switch (voice) {
    case ClickVoice::Beep:
      return {scaledToPeak(beep(kBeepPlain, sampleRate), peak),
              scaledToPeak(beep(kBeepAccent, sampleRate), peak)};
    case ClickVoice::Wood:
      return {scaledToPeak(wood(kWoodPlain, kWoodPartialsPlain, sampleRate), peak),
              scaledToPeak(wood(kWoodAccent, kWoodPartialsAccent, sampleRate), peak)};
    case ClickVoice::Speaker:
      break;
  }
  return {};
}

}  // namespace rhythmate::host
