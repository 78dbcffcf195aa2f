#include "host/host_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "host/control_characters.h"

namespace rhythmate::host {
namespace {

// An argument as it may be echoed on stderr: control bytes never reach the terminal, and a
// very long argument is cut short.
std::string printable(std::string_view argument) {
  constexpr std::size_t kMaxShown = 60;
  std::string shown;
  for (char c : argument.substr(0, kMaxShown)) shown.push_back(isControlByte(c) ? '?' : c);
  if (argument.size() > kMaxShown) shown += "...";
  return shown;
}

// A path from the command line is used only as a file name to create: it must not be empty
// and must not carry control characters.
bool acceptablePath(std::string_view path) {
  return !path.empty() && path.back() != '/' && hasNoControls(path);
}

// Text typed as an answer: no control characters (they would act on the terminal).
bool printableText(std::string_view text) {
  return hasNoControls(text);
}

// A device name as the sound system lists it: printable, no control characters.
bool acceptableDevice(std::string_view device) {
  return !device.empty() && printableText(device);
}

// A whole decimal number and nothing else.
std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A positive number of seconds, as a decimal number.
std::optional<double> positiveSeconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!(value > 0)) return std::nullopt;
  return value;
}

ParsedOptions failure(std::string line) {
  return ParsedOptions{std::nullopt, std::move(line)};
}

std::string badValue(std::string_view name, std::string_view value) {
  return "rhythmate: bad value for " + std::string(name) + ": '" + printable(value) + "'";
}

}  // namespace

ParsedOptions parseHostOptions(std::span<const std::string_view> arguments) {
  // getopt_long wants a writable argv: copies of the arguments, the program name first.
  std::vector<std::string> storage{"rhythmate"};
  for (std::string_view argument : arguments) storage.emplace_back(argument);
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  enum Id : int {
    kAudio = 256,
    kDisplay,
    kTrace,
    kListDevices,
    kVolume,
    kVideo,
    kRhythm,
    kTempo,
    kAccents,
    kStart,
    kRender,
    kBars,
    kSeconds,
    kAt,
  };
  static const option kLongOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"audio", required_argument, nullptr, kAudio},
      {"display", required_argument, nullptr, kDisplay},
      {"trace", required_argument, nullptr, kTrace},
      {"list-devices", no_argument, nullptr, kListDevices},
      {"volume", required_argument, nullptr, kVolume},
      {"video", required_argument, nullptr, kVideo},
      {"rhythm", required_argument, nullptr, kRhythm},
      {"tempo", required_argument, nullptr, kTempo},
      {"accents", required_argument, nullptr, kAccents},
      {"start", no_argument, nullptr, kStart},
      {"render", required_argument, nullptr, kRender},
      {"bars", required_argument, nullptr, kBars},
      {"seconds", required_argument, nullptr, kSeconds},
      {"at", required_argument, nullptr, kAt},
      {nullptr, 0, nullptr, 0},
  };
  auto nameOf = [](int id) {
    for (const option& o : kLongOptions) {
      if (o.name && o.val == id) return "--" + std::string(o.name);
    }
    return std::string("-") + static_cast<char>(id);
  };

  HostOptions options;
  std::vector<int> seen;
  opterr = 0;  // every message is this program's own
  optind = 0;  // a fresh scan (GNU), so the parser can run more than once
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int id = getopt_long(argc, argv.data(), "+:hV", kLongOptions, nullptr);
    if (id == -1) break;
    if (id == '?') {
      const std::string_view argument = storage[static_cast<std::size_t>(previous)];
      return failure("rhythmate: unknown option '" + printable(argument) + "'");
    }
    if (id == ':') {
      const std::string_view argument = storage[static_cast<std::size_t>(previous)];
      return failure("rhythmate: " + printable(argument.substr(0, argument.find('='))) +
                     " needs a value");
    }
    const std::string name = nameOf(id);
    if (id != kAt) {
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
        return failure("rhythmate: " + name + " given twice");
      }
      seen.push_back(id);
    }
    const std::string_view value = optarg ? std::string_view(optarg) : std::string_view{};
    switch (id) {
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case kAudio: {
        const auto colon = value.find(':');
        const std::string_view system = value.substr(0, colon);
        const bool hasDevice = colon != std::string_view::npos;
        const std::string_view device = hasDevice ? value.substr(colon + 1) : std::string_view{};
        if (system == "wav") {
          if (!hasDevice || !acceptablePath(device)) return failure(badValue(name, value));
          options.audio = AudioChoice::Wav;
          options.wavPath = std::string(device);
        } else if (system == "auto" || system == "none") {
          if (hasDevice) return failure(badValue(name, value));
          options.audio = system == "auto" ? AudioChoice::Auto : AudioChoice::None;
        } else if (system == "pulse" || system == "alsa" || system == "jack") {
          if (hasDevice && !acceptableDevice(device)) return failure(badValue(name, value));
          options.audio = system == "pulse"  ? AudioChoice::Pulse
                          : system == "alsa" ? AudioChoice::Alsa
                                             : AudioChoice::Jack;
          options.audioDevice = std::string(device);
        } else {
          return failure(badValue(name, value));
        }
        break;
      }
      case kDisplay:
        if (value == "pages40") {
          options.display = AdapterKind::Pages40;
        } else if (value == "pages80") {
          options.display = AdapterKind::Pages80;
        } else if (value == "single") {
          options.display = AdapterKind::Single;
        } else {
          return failure(badValue(name, value));
        }
        break;
      case kTrace:
        if (!acceptablePath(value)) return failure(badValue(name, value));
        options.tracePath = std::string(value);
        break;
      case kListDevices:
        options.listDevices = true;
        break;
      case kVolume: {
        const std::optional<long> percent = wholeNumber(value);
        if (!percent || *percent < 0 || *percent > 100) return failure(badValue(name, value));
        options.volumePercent = static_cast<int>(*percent);
        break;
      }
      case kVideo:
        if (value.size() != 1 ||
            std::string_view("cbmhCBMH").find(value[0]) == std::string_view::npos) {
          return failure(badValue(name, value));
        }
        options.videoAnswer = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
        break;
      case kRhythm:
        if (!printableText(value)) return failure(badValue(name, value));
        options.rhythmAnswer = std::string(value);
        break;
      case kTempo:
        if (!printableText(value)) return failure(badValue(name, value));
        options.tempoAnswer = std::string(value);
        break;
      case kAccents:
        if (value == "yes" || value == "no") {
          options.accentsAnswer = value == "yes";
        } else {
          return failure(badValue(name, value));
        }
        break;
      case kStart:
        options.startRun = true;
        break;
      case kRender:
        if (!acceptablePath(value)) return failure(badValue(name, value));
        options.renderPath = std::string(value);
        break;
      case kBars: {
        const std::optional<long> bars = wholeNumber(value);
        if (!bars || *bars < 1 || *bars > 100000) return failure(badValue(name, value));
        options.renderBars = static_cast<int>(*bars);
        break;
      }
      case kSeconds: {
        const std::optional<double> seconds = positiveSeconds(value);
        if (!seconds || *seconds > 86400) return failure(badValue(name, value));
        options.renderSeconds = *seconds;
        break;
      }
      case kAt: {
        const auto colon = value.find(':');
        const std::optional<long> bar =
            colon == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(0, colon));
        if (!bar || *bar < 1 || *bar > 100000 || colon + 1 == value.size() ||
            !printableText(value.substr(colon + 1))) {
          return failure(badValue(name, value));
        }
        options.keysAtBars.push_back(
            {static_cast<int>(*bar), std::string(value.substr(colon + 1))});
        break;
      }
      default:
        return failure("rhythmate: unknown option '" +
                       printable(storage[static_cast<std::size_t>(previous)]) + "'");
    }
  }
  if (optind < argc) {
    return failure("rhythmate: unknown option '" +
                   printable(storage[static_cast<std::size_t>(optind)]) + "'");
  }

  if (options.audio == AudioChoice::Wav && options.wavPath == options.tracePath) {
    return failure("rhythmate: the trace and the WAV file must be different files");
  }
  if (options.renderPath.empty()) {
    for (int id : {kBars, kSeconds, kAt}) {
      if (std::find(seen.begin(), seen.end(), id) != seen.end() ||
          (id == kAt && !options.keysAtBars.empty())) {
        return failure("rhythmate: " + nameOf(id) + " needs --render");
      }
    }
  } else {
    // A track is written on the virtual clock: no sound goes out and no live events happen.
    if (!options.tracePath.empty())
      return failure("rhythmate: --trace cannot be used with --render");
    if (options.audio != AudioChoice::Auto) {
      return failure("rhythmate: --audio cannot be used with --render");
    }
    if (!options.rhythmAnswer) return failure("rhythmate: --render needs --rhythm");
    if (options.renderBars.has_value() == options.renderSeconds.has_value()) {
      return failure("rhythmate: --render needs either --bars or --seconds");
    }
  }
  return ParsedOptions{options, {}};
}

ParsedOptions parseHostOptions(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parseHostOptions(arguments);
}

std::string usageText() {
  // Every line fits a terminal of 80 columns.
  return "Usage: rhythmate [--audio=auto|pulse|alsa|jack[:DEVICE]|none|wav:PATH]\n"
         "                 [--volume=PERCENT] [--display=pages40|pages80|single]\n"
         "                 [--trace=PATH] [--video=c|b|m|h] [--rhythm=TEXT]\n"
         "                 [--tempo=NUMBER] [--accents=yes|no] [--start]\n"
         "       rhythmate --render=PATH --rhythm=TEXT [--tempo=NUMBER]\n"
         "                 [--accents=yes|no] (--bars=N | --seconds=S)\n"
         "                 [--at=BAR:KEYS ...]\n"
         "       rhythmate --list-devices | -h | --help | -V | --version\n"
         "  --audio=auto         a running JACK server, else PulseAudio or PipeWire,\n"
         "                       else ALSA, else silence (default)\n"
         "  --audio=pulse[:DEV]  PulseAudio or PipeWire; alsa[:DEV] ALSA; jack[:DEV] JACK\n"
         "  --audio=none         play silently, paced by the clock\n"
         "  --audio=wav:PATH     write what the speaker plays to a 48 kHz mono WAV file\n"
         "  --volume=PERCENT     loudness of the clicks, 0 to 100 (default 100)\n"
         "  --list-devices       print the sound output devices and exit\n"
         "  --display=pages40    eight video pages and the 40-column mode (default)\n"
         "  --display=pages80    video pages without the 40-column mode\n"
         "  --display=single     one video page (monochrome adapter)\n"
         "  --trace=PATH         write one line per note, beat, bar and screen update\n"
         "                       to PATH\n"
         "  --video=c|b|m|h      answer the video-type question (colour, black and white,\n"
         "                       monochrome with grey, Hercules)\n"
         "  --rhythm=TEXT        answer the rhythm question: beat intervals in sixteenths\n"
         "                       separated by blanks, e.g. --rhythm=\"-4 4 6\"\n"
         "  --tempo=NUMBER       answer the tempo question: a whole number (32 to 255)\n"
         "  --accents=yes|no     answer the accents question\n"
         "  --start              start the run once the Main page shows\n"
         "  --render=PATH        write the track to a WAV file instead of playing it\n"
         "  --bars=N             with --render: N whole bars (1 to 100000)\n"
         "  --seconds=S          with --render: S seconds (at most 44739, 12 h 25 min)\n"
         "  --at=BAR:KEYS        with --render: press KEYS at the start of bar BAR\n"
         "  -h, --help           show this text\n"
         "  -V, --version        show the version\n";
}

std::string tryHelpText() {
  return "Try 'rhythmate --help' for more information.\n";
}

std::string versionText() {
  return std::string("rhythmate ") + RHYTHMATE_VERSION_TEXT + " (" + RHYTHMATE_RELEASE_DATE + ")";
}

}  // namespace rhythmate::host
