// The host options: the only things read from outside the program. They choose the sound
// output, the adapter the emulated PC has, an optional event trace, answers to the start-up
// questions, and a track rendered to a file instead of played.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/click_voice.h"
#include "platform/text_adapter.h"

namespace rhythmate::host {

enum class AudioChoice {
  Auto,   // a running JACK server, else PulseAudio or PipeWire, else ALSA, else silence
  Pulse,  // PulseAudio (or PipeWire's PulseAudio server); audioDevice may name a sink
  Alsa,   // ALSA; audioDevice may name a device
  Jack,   // JACK; audioDevice may name a port
  None,   // silent, paced by the clock
  Wav,    // a WAV file of what the speaker plays, paced by the clock
};

// Keys pressed at the start of a bar of a rendered track: characters as typed, keys by name
// in braces ("5>", "{Home}").
struct KeysAtBar {
  int bar = 1;  // 1: the first bar
  std::string keys;
  bool operator==(const KeysAtBar&) const = default;
};

// The value of an option that a preset may keep, as given.
struct StoredValue {
  std::string name;  // the option's name in the table, without the dashes
  std::string value;
  bool operator==(const StoredValue&) const = default;
};

struct HostOptions {
  AudioChoice audio = AudioChoice::Auto;
  std::string audioDevice;  // with Pulse, Alsa or Jack; empty: the system's default
  std::string wavPath;      // with AudioChoice::Wav
  // Frames per second of a file written: with --render, or with AudioChoice::Wav.
  unsigned sampleRate = 48000;
  int volumePercent = 100;  // 0..100
  ClickVoice clickVoice = ClickVoice::Speaker;
  bool listDevices = false;
  AdapterKind display = AdapterKind::Pages40;
  std::string tracePath;  // empty: no trace
  bool help = false;
  bool version = false;

  // Answers to the start-up questions, typed as if by the user; unset: asked as usual.
  std::optional<char> videoAnswer;  // 'c', 'b', 'm' or 'h'
  std::optional<std::string> rhythmAnswer;
  std::optional<std::string> tempoAnswer;
  std::optional<bool> accentsAnswer;
  bool startRun = false;  // SPACE once the Main page shows
  int countInBars = 0;    // bars counted in before the first bar of a run

  // A track written to a file instead of played live.
  std::string renderPath;               // empty: play live
  std::optional<int> renderBars;        // within the limits of the option table
  std::optional<double> renderSeconds;  // > 0, as much as a WAV file holds
  std::vector<KeysAtBar> keysAtBars;    // in the order given

  // Presets and the last session, in the settings file.
  std::string presetName;  // --preset: answer with this preset; empty: none
  bool again = false;      // answer as the last session did
  std::string savePreset;  // store the storable options given under this name, and exit
  bool listPresets = false;

  bool operator==(const HostOptions&) const = default;
};

// Either the options or one line saying which argument was wrong; with the options, those
// a preset may keep as they were given, in the order given (a default among them: given
// beside a preset, it still wins).
struct ParsedOptions {
  std::optional<HostOptions> options;
  std::string error;
  std::vector<StoredValue> stored;
};

// Parses the arguments after the program name, by the rules of the option table
// (host/option_table.h). An option may be given once, unless the table says otherwise.
ParsedOptions parseHostOptions(std::span<const std::string_view> arguments);
ParsedOptions parseHostOptions(int argc, const char* const* argv);

// An argument as it may be echoed on stderr: control characters (C0, DEL, C1) and bytes
// that are not UTF-8 become '?', so nothing in it can break the line or act on the
// terminal; an argument longer than maxShown bytes is cut short, between characters.
std::string printableArgument(std::string_view argument, std::size_t maxShown = 60);

// The usage text (several lines, ending in a line end).
std::string usageText();
// The line after the one that names a bad option (ending in a line end).
std::string tryHelpText();
// One line: the program name, version and release date.
std::string versionText();

// Exit statuses of the host.
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoTerminal = 1;

// Who refused the command line.
enum class RefusedBy {
  Parser,      // a malformed option or value: the line, then the pointer to --help
  LaterCheck,  // a well-formed value the program would not take (an answer, a track's
               // keys), found before anything opens: the line alone
};
// Writes a refusal (one line, without its line end) to `out` and gives the exit status.
int refuse(std::ostream& out, std::string_view line, RefusedBy by);

}  // namespace rhythmate::host
