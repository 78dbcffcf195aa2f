// Renders an hour of the bar "1 2 3 -4 33" with accents at tempo 255, queued one beat ahead
// as the metronome does, and prints how much faster than real time the speaker renders and
// what one second of audio costs in processor time.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/music_queue.h"

namespace {

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  using namespace rhythmate;
  constexpr unsigned kRate = 48000;
  constexpr double kAudioSeconds = 3600;
  constexpr std::size_t kBlock = 480;  // 10 ms, as the clock-paced sinks pull it

  // Each item is handed over when the queue has run empty.
  const std::vector<std::vector<std::string>> bar = {
      {"MBMST255O1C64C64C64C64"},    {"MBMST255O0C64P64P64P64P16"}, {"MBMST255O0C64P64P64P64P8"},
      {"MBMST255O1C64C64C64C64P8."}, {"MBMST255O0C64P64P64P64P1"},  {"T255", "P1"},
  };

  MusicQueue queue;
  queue.setSampleRate(kRate);
  std::vector<float> block(kBlock);
  const std::uint64_t totalFrames = static_cast<std::uint64_t>(kAudioSeconds * kRate);
  std::size_t item = 0;
  double checksum = 0;

  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = processSeconds();
  for (std::uint64_t frames = 0; frames < totalFrames; frames += kBlock) {
    if (queue.queuedNotes() == 0) {
      for (const std::string& text : bar[item]) queue.playMusic(text);
      item = (item + 1) % bar.size();
    }
    queue.speaker().render(block.data(), block.size());
    checksum += block[kBlock / 2];
    NoteOnset onset;
    while (queue.takeNoteStart(onset)) {
    }
  }
  const double cpu = processSeconds() - cpuStart;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::printf("rendered %.0f s of audio at %u Hz in %.3f s (%u-frame blocks)\n", kAudioSeconds,
              kRate, wall, static_cast<unsigned>(kBlock));
  std::printf("faster than real time: %.0fx\n", kAudioSeconds / wall);
  std::printf("CPU time per second of audio: %.1f us\n", cpu / kAudioSeconds * 1e6);
  std::printf("notes begun: %llu (checksum %.3f)\n",
              static_cast<unsigned long long>(queue.speaker().notesBegun()), checksum);
  return 0;
}
