// The host options: the only things read from outside the program. They choose the sound
// output, the adapter the emulated PC has and an optional event trace.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_adapter.h"

namespace rhythmate::host {

enum class AudioChoice {
  Auto,  // the system's default output device, silent when there is none
  None,  // silent, paced by the clock
  Wav,   // a WAV file of what the speaker plays, paced by the clock
};

struct HostOptions {
  AudioChoice audio = AudioChoice::Auto;
  std::string wavPath;  // with AudioChoice::Wav
  AdapterKind display = AdapterKind::Pages40;
  std::string tracePath;  // empty: no trace
  bool help = false;
  bool version = false;
};

// Either the options or one line saying which argument was wrong.
struct ParsedOptions {
  std::optional<HostOptions> options;
  std::string error;
};

// Parses the arguments after the program name. An option may be given once.
ParsedOptions parseHostOptions(std::span<const std::string_view> arguments);
ParsedOptions parseHostOptions(int argc, const char* const* argv);

// The usage text (several lines, ending in a line end).
std::string usageText();
// One line: the program name, version and release date.
std::string versionText();

// Exit statuses of the host.
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoTerminal = 1;

}  // namespace rhythmate::host
