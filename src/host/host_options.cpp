#include "host/host_options.h"

#include <vector>

namespace rhythmate::host {
namespace {

// An argument as it may be echoed on stderr: control bytes never reach the terminal, and a
// very long argument is cut short.
std::string printable(std::string_view argument) {
  constexpr std::size_t kMaxShown = 60;
  std::string shown;
  for (char c : argument.substr(0, kMaxShown)) {
    auto byte = static_cast<unsigned char>(c);
    shown.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  if (argument.size() > kMaxShown) shown += "...";
  return shown;
}

// A path from the command line is used only as a file name to create: it must not be empty
// and must not carry control characters.
bool acceptablePath(std::string_view path) {
  if (path.empty() || path.back() == '/') return false;
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

ParsedOptions failure(std::string line) {
  return ParsedOptions{std::nullopt, std::move(line)};
}

std::string badValue(std::string_view name, std::string_view value) {
  return "rhythmate: bad value for " + std::string(name) + ": '" + printable(value) + "'";
}

}  // namespace

ParsedOptions parseHostOptions(std::span<const std::string_view> arguments) {
  HostOptions options;
  bool seenAudio = false, seenDisplay = false, seenTrace = false;

  for (std::string_view argument : arguments) {
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? argument.substr(equals + 1) : std::string_view{};

    auto once = [&](bool& seen) {
      if (seen) return false;
      seen = true;
      return true;
    };

    if (name == "--help" && !hasValue) {
      options.help = true;
    } else if (name == "--version" && !hasValue) {
      options.version = true;
    } else if (name == "--audio") {
      if (!once(seenAudio)) return failure("rhythmate: --audio given twice");
      if (value == "auto") {
        options.audio = AudioChoice::Auto;
      } else if (value == "none") {
        options.audio = AudioChoice::None;
      } else if (value.starts_with("wav:") && acceptablePath(value.substr(4))) {
        options.audio = AudioChoice::Wav;
        options.wavPath = std::string(value.substr(4));
      } else {
        return failure(badValue(name, value));
      }
    } else if (name == "--display") {
      if (!once(seenDisplay)) return failure("rhythmate: --display given twice");
      if (value == "pages40") {
        options.display = AdapterKind::Pages40;
      } else if (value == "pages80") {
        options.display = AdapterKind::Pages80;
      } else if (value == "single") {
        options.display = AdapterKind::Single;
      } else {
        return failure(badValue(name, value));
      }
    } else if (name == "--trace") {
      if (!once(seenTrace)) return failure("rhythmate: --trace given twice");
      if (!acceptablePath(value)) return failure(badValue(name, value));
      options.tracePath = std::string(value);
    } else {
      return failure("rhythmate: unknown option '" + printable(argument) + "'");
    }
  }

  if (options.audio == AudioChoice::Wav && options.wavPath == options.tracePath) {
    return failure("rhythmate: the trace and the WAV file must be different files");
  }
  return ParsedOptions{options, {}};
}

ParsedOptions parseHostOptions(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parseHostOptions(arguments);
}

std::string usageText() {
  return "Usage: rhythmate [--audio=auto|none|wav:PATH] [--display=pages40|pages80|single]\n"
         "                 [--trace=PATH] [--help] [--version]\n"
         "  --audio=auto      play through the default sound device, silently if there is none\n"
         "  --audio=none      play silently, paced by the clock\n"
         "  --audio=wav:PATH  write what the speaker plays to a 48 kHz mono WAV file\n"
         "  --display=pages40 eight video pages and the 40-column mode (default)\n"
         "  --display=pages80 video pages without the 40-column mode\n"
         "  --display=single  one video page (monochrome adapter)\n"
         "  --trace=PATH      write one line per note, beat, bar and screen update to PATH\n"
         "  --help            show this text\n"
         "  --version         show the version\n";
}

std::string versionText() {
  return std::string("rhythmate ") + RHYTHMATE_VERSION_TEXT + " (" + RHYTHMATE_RELEASE_DATE + ")";
}

}  // namespace rhythmate::host
