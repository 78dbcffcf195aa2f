/*
 * Defines the table of command-line options and the functions that read their values into
 * HostOptions. Each row of kOptionRules ties a name to its limits, help text and reader, and
 * readers with numeric limits take them from the row they are passed, so a limit changed in the
 * table changes what is accepted. A caller finds a row with findOption, then calls its read
 * function, which stores the value and returns true, or returns false and leaves the options as
 * they were. The functions at the end turn the same limits into text for the usage and for
 * refusals, scaled to a sample rate where the limit depends on one.
 */
#include "host/option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "host/control_characters.h"
#include "host/preset_names.h"
#include "host/track_limits.h"

namespace rhythmate::host {
namespace {

// The bars a track may have, and so the bars --at may name.
constexpr double kMaxTrackBars = 100000;
// A count-in longer than a few bars is no longer a count-in.
constexpr double kMaxCountInBars = 4;

// A path from the command line is used only as a file name to create: it must not be empty
// and must not carry control characters.
bool acceptablePath(std::string_view path) {
  // A path ending in '/' names a directory, so no file could be created under it. The test for an
  // empty path comes first because back() on an empty view is undefined.
  return !path.empty() && path.back() != '/' && hasNoControls(path);
}

// A device name as the sound system lists it: printable, no control characters.
bool acceptableDevice(std::string_view device) {
  // An empty device is refused because an empty audioDevice already means the system's default:
  // "alsa:" is a bad value, while "alsa" alone asks for the default.
  return !device.empty() && hasNoControls(device);
}

// A whole decimal number and nothing else.
std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  // from_chars skips no blanks, takes no leading '+' and ignores the locale. It stops at the first
  // character that does not fit: for "12x" it yields 12 with `end` at the 'x', so the comparison
  // with the end of the text below is what refuses trailing characters. A number too large for
  // long comes back as an error, not as a wrapped value.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number and nothing else.
std::optional<double> decimalNumber(std::string_view text) {
  double value = 0;
  // The default format also takes an exponent, so "1.5e2" reads as 150.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // from_chars accepts "inf" and "nan" as numbers. They have to go here, because a NaN makes every
  // comparison false and would slip past a test of the form `value <= least`.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The upper limit always belongs to the range; the lower one does so when leastTaken is set. With
// least 0, the value 0 passes for a volume, whose row sets leastTaken, and would fail in a row
// that clears it.
bool inRange(const ValueRange& range, double value) {
  const bool aboveLeast = range.leastTaken ? value >= range.least : value > range.least;
  return aboveLeast && value <= range.most;
}

// A whole number within the rule's range.
std::optional<int> wholeInRange(const OptionRule& rule, std::string_view text) {
  // The rule must have a range, since it is dereferenced unchecked; a row that uses a reader built
  // on this function has to set .range.
  const std::optional<long> value = wholeNumber(text);
  // The range is checked on the long, before the value is narrowed to int, so a huge number is
  // refused instead of being cut down to one that looks valid. This holds as long as the limits in
  // the table themselves fit in an int.
  if (!value || !inRange(*rule.range, static_cast<double>(*value))) return std::nullopt;
  return static_cast<int>(*value);
}

// Flags share the signature of ValueReader so that they fit in the same table column. They ignore
// the value and cannot fail.
bool readHelp(const OptionRule&, std::string_view, HostOptions& options, std::string&) {
  options.help = true;
  return true;
}

bool readVersion(const OptionRule&, std::string_view, HostOptions& options, std::string&) {
  options.version = true;
  return true;
}

bool readListDevices(const OptionRule&, std::string_view, HostOptions& options, std::string&) {
  options.listDevices = true;
  return true;
}

bool readStart(const OptionRule&, std::string_view, HostOptions& options, std::string&) {
  options.startRun = true;
  return true;
}

bool readCountIn(const OptionRule& rule, std::string_view value, HostOptions& options,
                 std::string&) {
  // With the limits 0 to 4, "4" is stored and "5" is refused, not lowered to 4.
  const std::optional<int> bars = wholeInRange(rule, value);
  if (!bars) return false;
  options.countInBars = *bars;
  return true;
}

// Splits the value at its first colon into a sound system and a device or path. Later colons stay
// in the second part: "alsa:hw:0,0" gives the system "alsa" and the device "hw:0,0".
bool readAudio(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  const auto colon = value.find(':');
  const std::string_view system = value.substr(0, colon);
  const bool hasDevice = colon != std::string_view::npos;
  // Without a colon, `colon` is npos and `colon + 1` would wrap to 0, making the whole value the
  // device. The test on hasDevice prevents that and leaves the device empty.
  const std::string_view device = hasDevice ? value.substr(colon + 1) : std::string_view{};
  if (system == "wav") {
    // Unlike a device, the path is compulsory: "wav" alone is refused because there is no default
    // file to write to.
    if (!hasDevice || !acceptablePath(device)) return false;
    options.audio = AudioChoice::Wav;
    options.wavPath = std::string(device);
  } else if (system == "auto" || system == "none") {
    // Neither choice has a device to name, so even a bare colon, as in "none:", is refused.
    if (hasDevice) return false;
    options.audio = system == "auto" ? AudioChoice::Auto : AudioChoice::None;
  } else if (system == "pulse" || system == "alsa" || system == "jack") {
    if (hasDevice && !acceptableDevice(device)) return false;
    options.audio = system == "pulse"  ? AudioChoice::Pulse
                    : system == "alsa" ? AudioChoice::Alsa
                                       : AudioChoice::Jack;
    // Empty when no device was given, which stands for the system's default.
    options.audioDevice = std::string(device);
  } else {
    return false;
  }
  return true;
}

bool readVolume(const OptionRule& rule, std::string_view value, HostOptions& options,
                std::string&) {
  // A percentage outside the row's range, such as "101", is refused, not clamped.
  const std::optional<int> percent = wholeInRange(rule, value);
  if (!percent) return false;
  options.volumePercent = *percent;
  return true;
}

bool readClick(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  // The names of the voices are matched by clickVoiceNamed, while the row's valueForm and
  // kClickHelp list them separately for the user. A new voice has to be added in all of these
  // places.
  const std::optional<ClickVoice> voice = clickVoiceNamed(value);
  if (!voice) return false;
  options.clickVoice = *voice;
  return true;
}

// Names must match exactly, including case. They also appear in the row's valueForm and in
// kDisplayHelp, which have to follow a change here.
bool readDisplay(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  if (value == "pages40") {
    options.display = AdapterKind::Pages40;
  } else if (value == "pages80") {
    options.display = AdapterKind::Pages80;
  } else if (value == "single") {
    options.display = AdapterKind::Single;
  } else {
    return false;
  }
  return true;
}

bool readTrace(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  // Refusing an empty path matters beyond the file name: an empty tracePath means that no trace is
  // written, so the option would be dropped without a word.
  if (!acceptablePath(value)) return false;
  options.tracePath = std::string(value);
  return true;
}

bool readVideo(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  // The size test must come first, because value[0] does not exist for an empty value. Capitals
  // are taken too.
  if (value.size() != 1 || std::string_view("cbmhCBMH").find(value[0]) == std::string_view::npos) {
    return false;
  }
  // Stored in lower case, so code that uses the answer has four letters to tell apart: "H" becomes
  // 'h'. The cast to unsigned char is what std::tolower requires, since a negative char would be
  // undefined.
  options.videoAnswer = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
  return true;
}

// Text typed as an answer: no control characters (they would act on the terminal). The
// dialog's own rules read it later, before the screen opens.
bool readRhythm(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  if (!hasNoControls(value)) return false;
  options.rhythmAnswer = std::string(value);
  return true;
}

// The answer stays text and is not checked to be a number here: "300" is stored as typed and left
// to the dialog, which clamps it.
bool readTempo(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  if (!hasNoControls(value)) return false;
  options.tempoAnswer = std::string(value);
  return true;
}

bool readAccents(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  if (value != "yes" && value != "no") return false;
  // The field is an optional, so "no" (set to false) stays distinct from an option not given
  // (unset, and the question is asked).
  options.accentsAnswer = value == "yes";
  return true;
}

// Says itself what is wrong through `why`, so the user sees the rule for names and not just the
// quoted value. The name goes through printableArgument because a refused name may hold control
// characters.
bool readPreset(const OptionRule&, std::string_view value, HostOptions& options, std::string& why) {
  if (!isPresetName(value)) {
    why = "'" + printableArgument(value) + "': " + std::string(kPresetNameRule);
    return false;
  }
  options.presetName = std::string(value);
  return true;
}

// Borrows readPreset for the check and the message, so both options accept the same names. The
// accepted name lands in presetName first and is then moved to savePreset.
bool readSavePreset(const OptionRule& rule, std::string_view value, HostOptions& options,
                    std::string& why) {
  if (!readPreset(rule, value, options, why)) return false;
  options.savePreset = std::move(options.presetName);
  // A moved-from string has an unspecified value. Clearing it restores the empty presetName that
  // means no preset is to be used for the answers.
  options.presetName.clear();
  return true;
}

bool readListPresets(const OptionRule&, std::string_view, HostOptions& options, std::string&) {
  options.listPresets = true;
  return true;
}

bool readAgain(const OptionRule&, std::string_view, HostOptions& options, std::string&) {
  options.again = true;
  return true;
}

bool readRender(const OptionRule&, std::string_view value, HostOptions& options, std::string&) {
  // An empty renderPath means playing live, so an empty value must not get through as a request to
  // render.
  if (!acceptablePath(value)) return false;
  options.renderPath = std::string(value);
  return true;
}

bool readBars(const OptionRule& rule, std::string_view value, HostOptions& options, std::string&) {
  const std::optional<int> bars = wholeInRange(rule, value);
  if (!bars) return false;
  options.renderBars = *bars;
  return true;
}

// The longest track follows --rate, which may come later: the parser checks the most once
// every option is read (secondsRefusal), this the least.
bool readSeconds(const OptionRule& rule, std::string_view value, HostOptions& options,
                 std::string&) {
  // Fractions are allowed here, unlike for --bars: "2.5" is two and a half seconds.
  const std::optional<double> seconds = decimalNumber(value);
  if (!seconds) return false;
  const ValueRange& range = *rule.range;
  // The row clears leastTaken with a least of 0, so "0" is refused and "0.5" is taken. A value
  // that is too long still returns true here; whoever calls this reader must check the upper limit
  // against the final rate.
  if (range.leastTaken ? *seconds < range.least : *seconds <= range.least) return false;
  options.renderSeconds = *seconds;
  return true;
}

bool readRate(const OptionRule& rule, std::string_view value, HostOptions& options, std::string&) {
  const std::optional<int> rate = wholeInRange(rule, value);
  if (!rate) return false;
  // Stored at once, though other limits depend on it: rangeAtRate needs this value to work out the
  // longest --seconds.
  options.sampleRate = static_cast<unsigned>(*rate);
  return true;
}

// BAR:KEYS; the keys themselves are read by the track planner, which knows their names.
bool readAt(const OptionRule& rule, std::string_view value, HostOptions& options, std::string&) {
  const auto colon = value.find(':');
  if (colon == std::string_view::npos) return false;
  // An empty bar, as in ":5>", fails in wholeNumber. Bars count from 1, so "0:5>" is outside the
  // row's range.
  const std::optional<int> bar = wholeInRange(rule, value.substr(0, colon));
  const std::string_view keys = value.substr(colon + 1);
  if (!bar || keys.empty() || !hasNoControls(keys)) return false;
  // Appends, where the other readers assign, because this option may be repeated. Entries are
  // neither sorted nor merged, so two for the same bar both stay, in the order given.
  options.keysAtBars.push_back({*bar, std::string(keys)});
  return true;
}

// The help arrays are text for the user and are not consulted by the readers, so a value added to
// readAudio needs its line here as well. They live as long as the program, which the spans in
// kOptionRules rely on. A '\n' starts a new line of the usage.
constexpr OptionHelp kAudioHelp[] = {
    {"auto", "a running JACK server, else PulseAudio or PipeWire,\nelse ALSA, else silence"},
    {"pulse[:DEV]", "PulseAudio or PipeWire; alsa[:DEV] ALSA; jack[:DEV] JACK"},
    {"none", "play silently, paced by the clock"},
    {"wav:PATH",
     "write what the speaker plays to a mono WAV file (FLAC\nfor a PATH ending in .flac)"},
};
// The placeholders are filled by filledText from the option's own row; this one becomes "loudness
// of the clicks, 0 to 100 (default 100)". Writing the numbers out here would let them drift from
// the limits.
constexpr OptionHelp kVolumeHelp[] = {{"", "loudness of the clicks, {range} (default {default})"}};
constexpr OptionHelp kClickHelp[] = {
    {"speaker", "the PC speaker's own clicks"},
    {"beep", "a short tone of 1 kHz, the accent 1.5 kHz"},
    {"wood", "a woodblock, the accent higher"},
};
constexpr OptionHelp kListDevicesHelp[] = {{"", "print the sound output devices and exit"}};
constexpr OptionHelp kDisplayHelp[] = {
    {"pages40", "eight video pages and the 40-column mode"},
    {"pages80", "video pages without the 40-column mode"},
    {"single", "one video page (monochrome adapter)"},
};
constexpr OptionHelp kTraceHelp[] = {
    {"", "write one line per note, beat, bar and screen update\nto PATH"}};
constexpr OptionHelp kVideoHelp[] = {
    {"",
     "answer the video-type question (colour, black and white,\nmonochrome with grey, "
     "Hercules)"}};
constexpr OptionHelp kRhythmHelp[] = {
    {"",
     "answer the rhythm question: beat intervals in sixteenths\nseparated by blanks, e.g. "
     "--rhythm=\"-4 4 6\""}};
// The tempo is clamped by the dialog, not refused: its range is the program's, not a limit
// of the option.
constexpr OptionHelp kTempoHelp[] = {{"", "answer the tempo question: a whole number (32 to 255)"}};
constexpr OptionHelp kAccentsHelp[] = {{"", "answer the accents question"}};
constexpr OptionHelp kStartHelp[] = {{"", "start the run once the Main page shows"}};
constexpr OptionHelp kCountInHelp[] = {
    {"", "play BARS bars before the first bar of a run, {range}\n(default {default})"}};
constexpr OptionHelp kRateHelp[] = {
    {"", "samples per second of --render and --audio=wav:,\n{range} (default {default})"}};
constexpr OptionHelp kRenderHelp[] = {{"",
                                       "write the track to a WAV file (a FLAC file for a "
                                       "PATH\nending in .flac) instead of playing it"}};
constexpr OptionHelp kBarsHelp[] = {{"", "N whole bars ({range})"}};
// {most} and {duration} come out for the rate passed to filledText. The text itself speaks of 48
// kHz, so it is right when filled in for that rate.
constexpr OptionHelp kSecondsHelp[] = {
    {"", "S seconds (at most {most}, {duration},\nat 48 kHz; as many samples at another --rate)"}};
constexpr OptionHelp kAtHelp[] = {{"", "press KEYS at the start of bar BAR"}};
constexpr OptionHelp kPresetHelp[] = {
    {"", "answer the questions with the settings of preset NAME;\nan option given beside it wins"}};
constexpr OptionHelp kAgainHelp[] = {
    {"", "answer the questions as the last session that reached\nthe Main page did"}};
constexpr OptionHelp kSavePresetHelp[] = {{"",
                                           "store as preset NAME the options given with it that\na "
                                           "preset keeps (--rhythm, --tempo ...); exit"}};
constexpr OptionHelp kListPresetsHelp[] = {{"", "print the presets, one a line, and exit"}};
constexpr OptionHelp kHelpHelp[] = {{"", "show this text"}};
constexpr OptionHelp kVersionHelp[] = {{"", "show the version"}};

// Leaves out kInformationMode: options that print or store something and exit carry that bit
// alone.
constexpr unsigned kBothModes = kLiveMode | kRenderMode;

// Each row names only the fields it sets; the rest keep the defaults of OptionRule, which
// g++ would otherwise warn about for designated initializers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The order of the usage's option list. A track is written on the virtual clock, so the
// options of live sound and events are not taken with --render; --start is, since a track
// always starts its run.
constexpr OptionRule kOptionRules[] = {
    {.name = "audio",
     .valueForm = "auto|pulse|alsa|jack[:DEVICE]|none|wav:PATH",
     .defaultValue = "auto",
     .modes = kLiveMode,
     .shownIn = kLiveMode,
     .help = kAudioHelp,
     .read = readAudio},
    {.name = "volume",
     .valueForm = "PERCENT",
     .range = ValueRange{0, true, 100, {}},
     .defaultValue = "100",
     .modes = kBothModes,
     .shownIn = kLiveMode,
     .help = kVolumeHelp,
     .read = readVolume},
    {.name = "click",
     .valueForm = "speaker|beep|wood",
     .defaultValue = "speaker",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .storable = true,
     .help = kClickHelp,
     .read = readClick},
    {.name = "list-devices",
     .modes = kInformationMode,
     .shownIn = kInformationMode,
     .help = kListDevicesHelp,
     .read = readListDevices},
    {.name = "display",
     .valueForm = "pages40|pages80|single",
     .defaultValue = "pages40",
     .modes = kBothModes,
     .shownIn = kLiveMode,
     .help = kDisplayHelp,
     .read = readDisplay},
    {.name = "trace",
     .valueForm = "PATH",
     .modes = kLiveMode,
     .shownIn = kLiveMode,
     .help = kTraceHelp,
     .read = readTrace},
    {.name = "video",
     .valueForm = "c|b|m|h",
     .modes = kBothModes,
     .shownIn = kLiveMode,
     .help = kVideoHelp,
     .read = readVideo},
    {.name = "rhythm",
     .valueForm = "TEXT",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .presence = Presence::Required,
     .storable = true,
     .help = kRhythmHelp,
     .read = readRhythm},
    {.name = "tempo",
     .valueForm = "NUMBER",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .storable = true,
     .help = kTempoHelp,
     .read = readTempo},
    {.name = "accents",
     .valueForm = "yes|no",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .storable = true,
     .help = kAccentsHelp,
     .read = readAccents},
    {.name = "start",
     .modes = kBothModes,
     .shownIn = kLiveMode,
     .help = kStartHelp,
     .read = readStart},
    {.name = "count-in",
     .valueForm = "BARS",
     .range = ValueRange{0, true, kMaxCountInBars, {}},
     .defaultValue = "0",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .storable = true,
     .help = kCountInHelp,
     .read = readCountIn},
    // Taken live only with --audio=wav: (the parser refuses it with a device).
    {.name = "rate",
     .valueForm = "HZ",
     .range = ValueRange{kLeastTrackRate, true, kMostTrackRate, {}},
     .defaultValue = "48000",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .help = kRateHelp,
     .read = readRate},
    {.name = "render",
     .valueForm = "PATH",
     .modes = kRenderMode,
     .shownIn = kRenderMode,
     .presence = Presence::Required,
     .choosesMode = true,
     .help = kRenderHelp,
     .read = readRender},
    {.name = "bars",
     .valueForm = "N",
     .range = ValueRange{1, true, kMaxTrackBars, {}},
     .modes = kRenderMode,
     .shownIn = kRenderMode,
     .presence = Presence::OneLength,
     .help = kBarsHelp,
     .read = readBars},
    // As much as a WAV file's 32-bit sizes describe; a longer track could not be written.
    {.name = "seconds",
     .valueForm = "S",
     .range = ValueRange{0, false, kMaxTrackSeconds,
                         "a WAV file holds at most {most} seconds ({duration})", kDefaultTrackRate},
     .modes = kRenderMode,
     .shownIn = kRenderMode,
     .presence = Presence::OneLength,
     .help = kSecondsHelp,
     .read = readSeconds},
    {.name = "at",
     .valueForm = "BAR:KEYS",
     .range = ValueRange{1, true, kMaxTrackBars, {}},
     .modes = kRenderMode,
     .shownIn = kRenderMode,
     .presence = Presence::Repeatable,
     .help = kAtHelp,
     .read = readAt},
    {.name = "preset",
     .valueForm = "NAME",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .help = kPresetHelp,
     .read = readPreset},
    {.name = "again",
     .modes = kBothModes,
     .shownIn = kBothModes,
     .help = kAgainHelp,
     .read = readAgain},
    {.name = "save-preset",
     .valueForm = "NAME",
     .modes = kInformationMode,
     .help = kSavePresetHelp,
     .read = readSavePreset},
    {.name = "list-presets",
     .modes = kInformationMode,
     .shownIn = kInformationMode,
     .help = kListPresetsHelp,
     .read = readListPresets},
    {.name = "help",
     .letter = 'h',
     .modes = kInformationMode,
     .shownIn = kInformationMode,
     .help = kHelpHelp,
     .read = readHelp},
    {.name = "version",
     .letter = 'V',
     .modes = kInformationMode,
     .shownIn = kInformationMode,
     .help = kVersionHelp,
     .read = readVersion},
};
#pragma GCC diagnostic pop

// Rounds down so that a printed upper limit never promises more than is accepted: 44739.2 becomes
// "44739". Going through long also avoids the six decimals std::to_string gives a double.
std::string wholeText(double value) {
  return std::to_string(static_cast<long>(std::floor(value)));
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view by) {
  for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
    text.replace(at, placeholder.size(), by);
    // Continues after the inserted text, so a replacement that contained the placeholder itself
    // would not be replaced again without end.
    at += by.size();
  }
}

}  // namespace

// The span refers to the static table, so it and pointers to its rows stay valid for the whole run
// and nothing has to be freed.
std::span<const OptionRule> optionTable() {
  return kOptionRules;
}

// Compares whole names by content, so an abbreviation such as "vol" finds nothing. Short letters
// are not looked up here.
const OptionRule* findOption(std::string_view name) {
  const auto rule = std::find_if(std::begin(kOptionRules), std::end(kOptionRules),
                                 [name](const OptionRule& r) { return r.name == name; });
  return rule == std::end(kOptionRules) ? nullptr : &*rule;
}

std::string rangeText(const ValueRange& range) {
  // With an excluded lower limit, "0 to ..." would wrongly suggest that 0 is taken, so just the
  // upper limit is named.
  if (!range.leastTaken) return "at most " + wholeText(range.most);
  return wholeText(range.least) + " to " + wholeText(range.most);
}

std::string durationText(double seconds) {
  const long whole = static_cast<long>(std::floor(seconds));
  // Seconds left over are dropped. For 44739, 44739 / 3600 is 12, the remainder is 1539, and 1539
  // / 60 is 25, which gives "12 h 25 min".
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

// Works on a copy, so the table's own limit stays as it is. The rate must not be zero, because it
// is a divisor.
ValueRange rangeAtRate(const ValueRange& range, unsigned rate) {
  ValueRange at = range;
  if (range.mostAtRate != 0 && rate != range.mostAtRate) {
    // Keeps the number of frames constant: a limit of 1000 seconds at 48000 becomes 500 at 96000
    // and 2000 at 24000. The product is a double, so nothing is lost to integer division.
    at.most = range.most * range.mostAtRate / rate;
    // Records the rate the new limit belongs to, so scaling the result again starts from the right
    // pair of values.
    at.mostAtRate = rate;
  }
  return at;
}

std::string filledText(const OptionRule& rule, std::string_view text, unsigned rate) {
  std::string filled(text);
  // A rule without a range has no limits to insert, so {range}, {most} and {duration} would stay
  // in its text as written.
  if (rule.range) {
    const ValueRange range = rangeAtRate(*rule.range, rate);
    replaceAll(filled, "{range}", rangeText(range));
    replaceAll(filled, "{most}", wholeText(range.most));
    replaceAll(filled, "{duration}", durationText(range.most));
  }
  // Outside the test for a range because an option can have a default without one, as --audio and
  // --click do.
  replaceAll(filled, "{default}", rule.defaultValue);
  return filled;
}

}  // namespace rhythmate::host
