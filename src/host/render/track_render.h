// Rendering a practice track: the whole program runs on the simulated host's virtual clock,
// its dialog answered and its command keys pressed at the bars the plan names, and what the
// speaker plays from the first click of the run is written to a WAV file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/click_voice.h"
#include "host/render/answer_keys.h"
#include "host/render/track_plan.h"
#include "host/track_limits.h"
#include "platform/ports.h"

namespace rhythmate::host {

struct TrackRequest {
  std::string path;  // the WAV file to write (FLAC for a path ending in .flac)
  unsigned sampleRate = kDefaultTrackRate;
  std::vector<KeyStroke> answers;  // the start-up dialog, up to the accent answer
  TrackPlan plan;
  int beatCount = 1;  // beats per bar of the answered rhythm
  std::optional<int> bars;
  std::optional<double> seconds;
  double volume = 1.0;  // 0..1, as the live sound's level
  // Bars the program counts in before the run's first bar: the track begins with them, and
  // the plan's bars and `bars` count from the first bar after them.
  int countInBars = 0;
  ClickVoice voice = ClickVoice::Speaker;
  // Silence is passed over, not rendered (false: every frame is rendered and converted, the
  // same track the slow way).
  bool skipSilence = true;
};

struct TrackResult {
  int exitStatus = 0;   // 0: written; 1: the program or the file failed; 2: a bad value
  std::string message;  // one line for stderr when not 0
  std::uint64_t frames = 0;
  double seconds = 0;  // of music written
};

// Runs the program on the ports it is given until it ends; returns the general error
// handler's line, or "" after a normal end. It must let the keys know when the program has
// taken them (AnsweringKeys::setTaken).
using TrackProgram = std::function<std::string(HostPorts& ports, AnsweringKeys& keys)>;

// Renders the track. `progress` is told the part done (0..1) now and then.
TrackResult renderTrack(const TrackRequest& request, const TrackProgram& program,
                        const std::function<void(double)>& progress = {});

}  // namespace rhythmate::host
