#include "host/host_options.h"

#include <getopt.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "host/control_characters.h"
#include "host/option_table.h"

namespace rhythmate::host {
namespace {

ParsedOptions failure(std::string line) {
  return ParsedOptions{std::nullopt, std::move(line), {}};
}

std::string dashed(const OptionRule& rule) {
  return std::string("--") + rule.name;
}

// getopt_long's view of the table: a long option's value is 256 plus its row, a short
// option's is its letter.
constexpr int kFirstLongId = 256;

struct GetoptTable {
  std::vector<option> longOptions;
  std::string shortOptions = "+:";  // stop at the first operand; ':' for a missing value
};

const GetoptTable& getoptTable() {
  static const GetoptTable table = [] {
    GetoptTable built;
    const std::span<const OptionRule> rules = optionTable();
    for (std::size_t row = 0; row < rules.size(); ++row) {
      const OptionRule& rule = rules[row];
      const int hasArg = rule.valueForm.empty() ? no_argument : required_argument;
      built.longOptions.push_back(
          {rule.name, hasArg, nullptr, kFirstLongId + static_cast<int>(row)});
      if (rule.letter != 0) {
        built.shortOptions.push_back(rule.letter);
        if (hasArg == required_argument) built.shortOptions.push_back(':');
      }
    }
    built.longOptions.push_back({nullptr, 0, nullptr, 0});
    return built;
  }();
  return table;
}

// The row getopt_long answered with; null for none.
const OptionRule* ruleOf(int id) {
  const std::span<const OptionRule> rules = optionTable();
  if (id >= kFirstLongId && static_cast<std::size_t>(id - kFirstLongId) < rules.size()) {
    return &rules[static_cast<std::size_t>(id - kFirstLongId)];
  }
  for (const OptionRule& rule : rules) {
    if (rule.letter != 0 && rule.letter == id) return &rule;
  }
  return nullptr;
}

// The options given, once each in the order given.
struct GivenOptions {
  std::vector<const OptionRule*> all;
  std::vector<const OptionRule*> changed;  // with a value other than their default
};

bool holds(const std::vector<const OptionRule*>& rules, const OptionRule& rule) {
  return std::find(rules.begin(), rules.end(), &rule) != rules.end();
}

// The rules that join options: the modes they are taken in and the options a mode needs.
// An option of another mode is refused only when it asks for something other than its
// default (--audio=auto goes with --render).
std::optional<std::string> modeRefusal(const GivenOptions& given) {
  const auto wasGiven = [&given](const OptionRule& rule) { return holds(given.all, rule); };
  const auto wasChanged = [&given](const OptionRule& rule) { return holds(given.changed, rule); };
  const std::span<const OptionRule> rules = optionTable();
  const auto chooser = std::find_if(rules.begin(), rules.end(),
                                    [](const OptionRule& rule) { return rule.choosesMode; });
  if (!wasGiven(*chooser)) {
    for (const OptionRule& rule : rules) {
      if ((rule.modes & kLiveMode) == 0 && (rule.modes & kRenderMode) != 0 && wasChanged(rule)) {
        return "rhythmate: " + dashed(rule) + " needs " + dashed(*chooser);
      }
    }
    return std::nullopt;
  }
  for (const OptionRule& rule : rules) {
    if ((rule.modes & kRenderMode) == 0 && (rule.modes & kLiveMode) != 0 && wasChanged(rule)) {
      return "rhythmate: " + dashed(rule) + " cannot be used with " + dashed(*chooser);
    }
  }
  for (const OptionRule& rule : rules) {
    // A preset or the last session may answer it: checked once the file is read.
    const bool fromFile =
        rule.storable && (wasGiven(*findOption("preset")) || wasGiven(*findOption("again")));
    if ((rule.modes & kRenderMode) != 0 && rule.presence == Presence::Required && !wasGiven(rule) &&
        !fromFile) {
      return "rhythmate: " + dashed(*chooser) + " needs " + dashed(rule);
    }
  }
  std::string lengths;
  int lengthsGiven = 0;
  for (const OptionRule& rule : rules) {
    if ((rule.modes & kRenderMode) == 0 || rule.presence != Presence::OneLength) continue;
    lengths += (lengths.empty() ? "either " : " or ") + dashed(rule);
    if (wasGiven(rule)) ++lengthsGiven;
  }
  if (!lengths.empty() && lengthsGiven != 1) {
    return "rhythmate: " + dashed(*chooser) + " needs " + lengths;
  }
  return std::nullopt;
}

// --save-preset takes only the options a preset keeps; --preset and --again both answer the
// questions, so only one of them may.
std::optional<std::string> presetRefusal(const GivenOptions& given) {
  const OptionRule& save = *findOption("save-preset");
  if (holds(given.all, save)) {
    for (const OptionRule* rule : given.all) {
      if (rule != &save && !rule->storable) {
        return "rhythmate: " + dashed(*rule) + " cannot be used with " + dashed(save);
      }
    }
    if (std::none_of(given.all.begin(), given.all.end(),
                     [](const OptionRule* rule) { return rule->storable; })) {
      std::string storable;
      for (const OptionRule& rule : optionTable()) {
        if (rule.storable) storable += (storable.empty() ? "" : " or ") + dashed(rule);
      }
      return "rhythmate: " + dashed(save) + " needs " + storable;
    }
  }
  const OptionRule& preset = *findOption("preset");
  const OptionRule& again = *findOption("again");
  if (holds(given.all, preset) && holds(given.all, again)) {
    return "rhythmate: " + dashed(preset) + " cannot be used with " + dashed(again);
  }
  return std::nullopt;
}

// A track longer than a file holds at its rate (the limit is a number of frames).
std::optional<std::string> secondsRefusal(const HostOptions& options) {
  const OptionRule* seconds = findOption("seconds");
  if (!options.renderSeconds || seconds == nullptr || !seconds->range) return std::nullopt;
  if (*options.renderSeconds <= rangeAtRate(*seconds->range, options.sampleRate).most) {
    return std::nullopt;
  }
  return "rhythmate: bad value for " + dashed(*seconds) + ": " +
         filledText(*seconds, seconds->range->beyondMost, options.sampleRate);
}

// The rate is that of a file: a sound device plays at its own.
std::optional<std::string> rateRefusal(const HostOptions& options, const GivenOptions& given) {
  const OptionRule* rate = findOption("rate");
  if (rate == nullptr || !holds(given.changed, *rate)) return std::nullopt;
  if (!options.renderPath.empty() || options.audio == AudioChoice::Wav) return std::nullopt;
  return "rhythmate: " + dashed(*rate) + " needs --render or --audio=wav:PATH";
}

}  // namespace

std::string printableArgument(std::string_view argument, std::size_t maxShown) {
  std::string shown;
  std::size_t pos = 0;
  while (pos < argument.size()) {
    const auto lead = static_cast<unsigned char>(argument[pos]);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (pos + std::max<std::size_t>(length, 1) > maxShown) break;  // never half a character
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next =
          pos + i < argument.size() ? static_cast<unsigned char>(argument[pos + i]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not UTF-8 either; a terminal might still decode them.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool utf8 = length != 0 && code >= kLeast[length] && code <= 0x10FFFF &&
                      !(code >= 0xD800 && code <= 0xDFFF);
    const bool control = isControlCharacter(code) || (code >= 0x80 && code <= 0x9F);  // C1
    if (utf8 && !control) {
      shown.append(argument.substr(pos, length));
    } else {
      shown.push_back('?');  // one for a control character, one for each stray byte
    }
    pos += utf8 ? length : 1;
  }
  if (pos < argument.size()) shown += "...";
  return shown;
}

ParsedOptions parseHostOptions(std::span<const std::string_view> arguments) {
  // getopt_long wants a writable argv: copies of the arguments, the program name first.
  std::vector<std::string> storage{"rhythmate"};
  for (std::string_view argument : arguments) storage.emplace_back(argument);
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  const GetoptTable& table = getoptTable();

  HostOptions options;
  GivenOptions given;
  std::vector<StoredValue> stored;
  opterr = 0;  // every message is this program's own
  optind = 0;  // a fresh scan (GNU), so the parser can run more than once
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int id = getopt_long(argc, argv.data(), table.shortOptions.c_str(),
                               table.longOptions.data(), nullptr);
    if (id == -1) break;
    const std::string_view argument = storage[static_cast<std::size_t>(previous)];
    if (id == ':') {
      return failure("rhythmate: " + printableArgument(argument.substr(0, argument.find('='))) +
                     " needs a value");
    }
    const OptionRule* rule = ruleOf(id);
    if (!rule) return failure("rhythmate: unknown option '" + printableArgument(argument) + "'");
    if (!holds(given.all, *rule)) {
      given.all.push_back(rule);
    } else if (rule->presence != Presence::Repeatable) {
      return failure("rhythmate: " + dashed(*rule) + " given twice");
    }
    const std::string_view value = optarg ? std::string_view(optarg) : std::string_view{};
    const bool isDefault = !rule->defaultValue.empty() && value == rule->defaultValue;
    if (!isDefault && !holds(given.changed, *rule)) given.changed.push_back(rule);
    std::string why;
    if (!rule->read(*rule, value, options, why)) {
      return failure("rhythmate: bad value for " + dashed(*rule) + ": " +
                     (why.empty() ? "'" + printableArgument(value) + "'" : why));
    }
    if (rule->storable) stored.push_back({rule->name, std::string(value)});
  }
  if (optind < argc) {
    return failure("rhythmate: unknown option '" +
                   printableArgument(storage[static_cast<std::size_t>(optind)]) + "'");
  }

  if (options.audio == AudioChoice::Wav && options.wavPath == options.tracePath) {
    return failure("rhythmate: the trace and the WAV file must be different files");
  }
  if (std::optional<std::string> refusal = presetRefusal(given)) {
    return failure(std::move(*refusal));
  }
  if (std::optional<std::string> refusal = secondsRefusal(options)) {
    return failure(std::move(*refusal));
  }
  if (std::optional<std::string> refusal = modeRefusal(given)) {
    return failure(std::move(*refusal));
  }
  if (std::optional<std::string> refusal = rateRefusal(options, given)) {
    return failure(std::move(*refusal));
  }
  return ParsedOptions{options, {}, std::move(stored)};
}

// Skips the program name, which the other overload puts back in its own copy.
ParsedOptions parseHostOptions(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parseHostOptions(arguments);
}

namespace {

constexpr std::size_t kUsageWidth = 79;  // a terminal of 80 columns never wraps a line
constexpr std::size_t kSynopsisIndent = 17;
constexpr std::size_t kHelpIndent = 23;

// The option as a mode's usage line shows it: --name=FORM, in brackets unless the mode needs
// it. Only the render mode needs options.
std::string synopsisItem(const OptionRule& rule, unsigned mode) {
  std::string item = dashed(rule);
  if (!rule.valueForm.empty()) item += "=" + std::string(rule.valueForm);
  switch (rule.presence) {
    case Presence::Required:
    case Presence::OneLength:
      if (mode == kRenderMode) return item;
      break;
    case Presence::Repeatable:
      return "[" + item + " ...]";
    case Presence::Optional:
      break;
  }
  return "[" + item + "]";
}

// One synopsis, the items after `lead` filled into lines no wider than the usage.
void appendSynopsis(std::string& usage, std::string_view lead,
                    const std::vector<std::string>& items) {
  std::string line(lead);
  line += "rhythmate";
  for (const std::string& item : items) {
    if (line.size() + 1 + item.size() > kUsageWidth) {
      usage += line + "\n";
      line = std::string(kSynopsisIndent - 1, ' ');
    }
    line += " " + item;
  }
  usage += line + "\n";
}

std::vector<std::string> modeItems(unsigned mode) {
  std::vector<std::string> items;
  std::vector<std::string> lengths;  // (--bars=N | --seconds=S), where the first stood
  std::size_t lengthsAt = 0;
  for (const OptionRule& rule : optionTable()) {
    if ((rule.shownIn & mode) == 0) continue;
    if (rule.choosesMode) {
      items.insert(items.begin(), synopsisItem(rule, mode));
    } else if (rule.presence == Presence::OneLength) {
      if (lengths.empty()) lengthsAt = items.size();
      lengths.push_back(synopsisItem(rule, mode));
    } else {
      items.push_back(synopsisItem(rule, mode));
    }
  }
  if (!lengths.empty()) {
    std::string group = "(";
    for (const std::string& item : lengths) group += (group.size() > 1 ? " | " : "") + item;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(lengthsAt), group + ")");
  }
  return items;
}

// The options that replace a run: --list-devices | -h | --help | ..., one item each so
// that a long list wraps between them.
std::vector<std::string> informationItems() {
  std::vector<std::string> items;
  for (const OptionRule& rule : optionTable()) {
    if ((rule.shownIn & kInformationMode) == 0) continue;
    if (!items.empty()) items.back() += " |";
    if (rule.letter != 0) items.push_back(std::string("-") + rule.letter + " |");
    items.push_back(dashed(rule));
  }
  return items;
}

// Storing a preset: the option that names it, then the options a preset keeps.
std::vector<std::string> presetItems() {
  std::vector<std::string> items;
  for (const OptionRule& rule : optionTable()) {
    if (rule.name == std::string_view("save-preset")) {
      items.insert(items.begin(), dashed(rule) + "=" + std::string(rule.valueForm));
    } else if (rule.storable) {
      items.push_back(synopsisItem(rule, kInformationMode));
    }
  }
  return items;
}

std::string helpLabel(const OptionRule& rule, const OptionHelp& help) {
  if (!help.value.empty()) return dashed(rule) + "=" + std::string(help.value);
  std::string label = rule.letter != 0 ? std::string("-") + rule.letter + ", " : "";
  label += dashed(rule);
  if (!rule.valueForm.empty()) label += "=" + std::string(rule.valueForm);
  return label;
}

void appendHelp(std::string& usage, const OptionRule& rule, const OptionHelp& help) {
  std::string text = filledText(rule, help.text);
  if (!help.value.empty() && help.value == rule.defaultValue) text += " (default)";
  // Options taken only with a track say so.
  if (rule.modes == kRenderMode && !rule.choosesMode) text = "with --render: " + text;
  std::string line = "  " + helpLabel(rule, help);
  line.resize(kHelpIndent - 2, ' ');
  line += "  ";
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    usage += line + text.substr(from, end - from) + "\n";
    if (end == text.size()) break;
    from = end + 1;
    line = std::string(kHelpIndent, ' ');
  }
}

}  // namespace

std::string usageText() {
  std::string usage;
  appendSynopsis(usage, "Usage: ", modeItems(kLiveMode));
  appendSynopsis(usage, "       ", modeItems(kRenderMode));
  appendSynopsis(usage, "       ", presetItems());
  appendSynopsis(usage, "       ", informationItems());
  for (const OptionRule& rule : optionTable()) {
    for (const OptionHelp& help : rule.help) appendHelp(usage, rule, help);
  }
  return usage;
}

int refuse(std::ostream& out, std::string_view line, RefusedBy by) {
  out << line << '\n';
  if (by == RefusedBy::Parser) out << tryHelpText();
  return kExitUsage;
}

std::string tryHelpText() {
  return "Try 'rhythmate --help' for more information.\n";
}

std::string versionText() {
  return std::string("rhythmate ") + RHYTHMATE_VERSION_TEXT + " (" + RHYTHMATE_RELEASE_DATE + ")";
}

}  // namespace rhythmate::host
