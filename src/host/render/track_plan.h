// The keys of a rendered track: what --at=BAR:KEYS presses and when, checked against the run
// states before anything is rendered.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_options.h"
#include "platform/ports.h"

namespace rhythmate::host {

// The keystrokes of KEYS: characters as typed, the cursor and keypad keys by name in braces
// ("5>", "{Home}", "{KP5}", "{Space}"). Nothing, and the reason in `problem`, for a name that
// does not exist or a key a track cannot press.
std::optional<std::vector<KeyStroke>> parseTrackKeys(std::string_view text, std::string& problem);

// When the keys of each bar are pressed. Bars count from 1, the first bar of the track.
struct TrackPlan {
  // Pressed while the bar before plays its last beat, so they act from the bar's downbeat
  // (for bar 1: on the Main page, before the SPACE that starts the run).
  std::map<int, std::vector<KeyStroke>> beforeBar;
  // A bar's keys from its first SPACE on, pressed once the bar has begun: a single SPACE then
  // finishes the run at the end of that bar, with the final downbeat.
  std::map<int, std::vector<KeyStroke>> inBar;
  std::optional<int> lastBar;  // the run finishes (or is cancelled) in this bar
  bool cancelled = false;      // ... cancelled at once instead of finished
};

// Orders the --at keys by bar and follows the SPACE presses through the run states. Nothing,
// and one line for stderr in `problem`, when a key is unknown, a bar lies beyond the track
// (past --bars, or after the bar in which the run ends) or a SPACE would start a new run.
std::optional<TrackPlan> planTrack(const HostOptions& options, std::string& problem);

}  // namespace rhythmate::host
