// Renders an hour of the bar "1 2 3 -4 33" with accents at tempo 255, queued one beat ahead
// as the metronome does, in each click voice, and prints how much faster than real time the
// speaker (and the voice drawn over it) renders and what one second of audio costs in
// processor time.
//
// Then renders an hour of "-4 4 6" from 120 with an accelerando through the program's own
// --render (the rhythmate binary beside this one, or the path given as the argument) in each
// click voice, as a WAV file at each of 22050, 44100, 48000, 96000 and 192000 Hz and as a
// FLAC file at each rate in the speaker's voice, and prints how much faster than real time
// the whole program writes each track, and its peak resident memory.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/click_voice.h"
#include "host/sound/voiced_source.h"
#include "platform/music_queue.h"

namespace {

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `rhythmate --render=...` for an hour of track into a file of that name, at that rate
// and in that voice; prints its speed and peak memory.
int benchRenderOption(const std::string& binary, const std::string& name, unsigned rate,
                      rhythmate::host::ClickVoice voice) {
  constexpr double kTrackSeconds = 3600;
  char pattern[] = "/tmp/rhythmate-render-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = pattern;
  const std::filesystem::path track = dir / name;
  std::vector<std::string> arguments = {binary,
                                        "--render=" + track.string(),
                                        "--rhythm=-4 4 6",
                                        "--tempo=120",
                                        "--seconds=3600",
                                        "--at=1:5>",
                                        "--rate=" + std::to_string(rate),
                                        "--click=" + std::string(clickVoiceName(voice))};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const auto wallStart = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror(binary.c_str());
    std::filesystem::remove_all(dir);
    return 1;
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const auto bytes =
      std::filesystem::exists(track) ? std::filesystem::file_size(track) : std::uintmax_t{0};
  std::filesystem::remove_all(dir);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s --render failed (status %d)\n", binary.c_str(), status);
    return 1;
  }
  std::printf(
      "  %-7s %-4s %6u Hz: %.0f s of track (%7.1f MB) in %.3f s, %5.0fx faster than real time,",
      std::string(clickVoiceName(voice)).c_str(), track.extension().string().substr(1).c_str(),
      rate, kTrackSeconds, static_cast<double>(bytes) / 1e6, wall, kTrackSeconds / wall);
  std::printf(" CPU %.3f s, peak memory %.1f MB\n",
              static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

// Renders the hour of the bar through the queue's speaker, in the voice, and prints the speed.
void benchSpeaker(rhythmate::host::ClickVoice voice) {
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
  host::VoicedSource voiced(voice, 1.0);
  voiced.attach(queue.speaker(), kRate);
  SampleSource& source = voiced;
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
    source.render(block.data(), block.size());
    checksum += block[kBlock / 2];
    NoteOnset onset;
    while (queue.takeNoteStart(onset)) {
    }
  }
  const double cpu = processSeconds() - cpuStart;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::printf("--click=%s: rendered %.0f s of audio at %u Hz in %.3f s (%u-frame blocks)\n",
              std::string(clickVoiceName(voice)).c_str(), kAudioSeconds, kRate, wall,
              static_cast<unsigned>(kBlock));
  std::printf("  faster than real time: %.0fx\n", kAudioSeconds / wall);
  std::printf("  CPU time per second of audio: %.1f us\n", cpu / kAudioSeconds * 1e6);
  std::printf("  notes begun: %llu (checksum %.3f)\n",
              static_cast<unsigned long long>(queue.speaker().notesBegun()), checksum);
}

}  // namespace

int main(int argc, char** argv) {
  using rhythmate::host::kClickVoices;
  for (const auto voice : kClickVoices) benchSpeaker(voice);

  const std::string binary =
      argc > 1
          ? argv[1]
          : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "rhythmate").string();
  std::printf("--render of an hour of \"-4 4 6\" from 120 with an accelerando (5 per beat):\n");
  constexpr unsigned kRates[] = {22050, 44100, 48000, 96000, 192000};
  for (const auto voice : kClickVoices) {
    for (const unsigned rate : kRates) {
      if (const int status = benchRenderOption(binary, "hour.wav", rate, voice); status != 0) {
        return status;
      }
    }
  }
  for (const unsigned rate : kRates) {
    const auto speaker = rhythmate::host::ClickVoice::Speaker;
    if (const int status = benchRenderOption(binary, "hour.flac", rate, speaker); status != 0) {
      return status;
    }
  }
  return 0;
}
