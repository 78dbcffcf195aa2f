/*
 * Moves option values between the command line, the entry dialog and the settings file. Reading
 * goes through loadSettings, which parses and checks the whole text; chosenSection then picks a
 * section of it, and answerFrom feeds that section's entries to the option readers. Writing, from
 * savePreset and from LastSessionRecord, hands editSettingsFile a function that parses the text it
 * is given and returns the new text, or nothing to refuse. The last session is a section like a
 * preset, told apart by its empty name.
 */
#include "host/stored_settings.h"

#include <algorithm>

#include "host/option_table.h"
#include "platform/cp437.h"

namespace rhythmate::host {
namespace {

// The options whose values the entry dialog takes from the user: the record keeps what it
// took rather than what the command line said.
constexpr std::string_view kRhythmKey = "rhythm";
constexpr std::string_view kTempoKey = "tempo";
constexpr std::string_view kAccentsKey = "accents";

constexpr std::size_t kLongestShown = 4096;

bool answeredByEntry(std::string_view name) {
  return name == kRhythmKey || name == kTempoKey || name == kAccentsKey;
}

bool givenAmong(const std::vector<StoredValue>& values, std::string_view name) {
  return std::any_of(values.begin(), values.end(),
                     [name](const StoredValue& value) { return value.name == name; });
}

std::string sectionName(const SettingsSection& section) {
  return section.presetName.empty() ? "the last session" : "preset '" + section.presetName + "'";
}

// A value as a shell would take it back: bare when it holds nothing a shell reads, else in
// single quotes.
std::string shellWord(std::string_view value) {
  // An empty value counts as not bare and comes out as ''.
  const bool bare = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._,:+/=@%-").find(c) != std::string_view::npos;
  });
  if (bare) return std::string(value);
  std::string word = "'";
  // A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : value) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The file's text checked whole before it is edited: a damaged file is never replaced.
std::optional<SettingsText> checkedText(const SettingsPlace& place, std::string_view text,
                                        const ValueCheck& check, std::string& problem) {
  SettingsProblem found;
  std::optional<SettingsText> parsed = readSettingsText(text, check, found);
  if (!parsed) problem = settingsProblemLine(place, found) + "; the file is left as it is";
  return parsed;
}

}  // namespace

std::string settingsProblemLine(const SettingsPlace& place, const SettingsProblem& problem) {
  std::string line = "rhythmate: " + printableArgument(place.path, kLongestShown);
  if (problem.line > 0) line += ":" + std::to_string(problem.line);
  return line + ": " + printableArgument(problem.what, kLongestShown);
}

std::optional<LoadedSettings> loadSettings(const SettingsPlace& place, const ValueCheck& check,
                                           std::string& problem) {
  LoadedSettings loaded;
  std::string text;
  const SettingsRead read = readSettingsFile(place, text, problem);
  if (read == SettingsRead::Failed) return std::nullopt;
  // The text stays unset here, unlike for an empty file, and chosenSection uses that to say the
  // file does not exist yet.
  if (read == SettingsRead::Missing) return loaded;
  SettingsProblem found;
  std::optional<SettingsText> parsed = readSettingsText(text, check, found);
  if (!parsed) {
    problem = settingsProblemLine(place, found);
    return std::nullopt;
  }
  loaded.text = std::move(text);
  loaded.parsed = std::move(*parsed);
  return loaded;
}

const SettingsSection* chosenSection(const SettingsPlace& place, const LoadedSettings& loaded,
                                     const HostOptions& options, std::string& problem) {
  // The pointer leads into loaded, which must outlive its use.
  const SettingsSection* section =
      options.again ? loaded.parsed.lastSession() : loaded.parsed.preset(options.presetName);
  if (section) return section;
  const std::string what =
      options.again ? "no last session" : "no preset '" + options.presetName + "'";
  problem = "rhythmate: " + what + " in " + printableArgument(place.path, kLongestShown) +
            (loaded.text ? "" : " (there is no such file yet)");
  return nullptr;
}

bool answerFrom(const SettingsPlace& place, const SettingsSection& section, HostOptions& options,
                std::vector<StoredValue>& stored, std::string& problem) {
  // A copy, because stored grows in the loop: an entry is passed over only for what the caller had
  // given, not for what this section added.
  const std::vector<StoredValue> given = stored;
  for (const SettingEntry& entry : section.entries) {
    if (givenAmong(given, entry.key)) continue;  // the command line wins
    const OptionRule* rule = findOption(entry.key);
    std::string why;
    // The reader writes into options at once, so when a later entry is refused the earlier ones
    // have already changed options and stored.
    if (!rule || !rule->storable || !rule->read(*rule, entry.value, options, why)) {
      problem = settingsProblemLine(
          place, {entry.line, "bad value for " + entry.key + " in " + sectionName(section)});
      return false;
    }
    stored.push_back({entry.key, entry.value});
  }
  return true;
}

bool savePreset(const SettingsPlace& place, const std::string& name,
                const std::vector<StoredValue>& stored, const ValueCheck& check,
                std::string& problem) {
  // Works on the text passed in as old, unset when there is no file yet; returning nothing refuses
  // the edit, with the reason in refusal.
  const SettingsEdit edit = [&](const std::optional<std::string>& old,
                                std::string& refusal) -> std::optional<std::string> {
    const std::string text = old ? *old : newSettingsText();
    const std::optional<SettingsText> parsed = checkedText(place, text, check, refusal);
    if (!parsed) return std::nullopt;
    return withSection(text, *parsed, name, stored);
  };
  return editSettingsFile(place, edit, problem);
}

std::string presetList(const SettingsText& parsed) {
  std::string list;
  for (const SettingsSection& section : parsed.sections) {
    if (section.presetName.empty()) continue;
    std::string line = section.presetName + ":";
    for (const SettingEntry& entry : section.entries) {
      line += " --" + entry.key + "=" + shellWord(entry.value);
    }
    // The line's own length is the limit here, so a long preset is not held to kLongestShown.
    list += printableArgument(line, line.size()) + "\n";
  }
  return list;
}

// The dialog's answers replace the given ones even where it took nothing: with --tempo=96 given
// and an empty tempo line, no tempo is kept.
std::vector<StoredValue> lastSessionValues(const std::vector<StoredValue>& given,
                                           const TakenAnswers& taken) {
  std::vector<StoredValue> values;
  for (const StoredValue& value : given) {
    if (!answeredByEntry(value.name)) values.push_back(value);
  }
  values.push_back({std::string(kRhythmKey), utf8OfCp437(taken.rhythmCodes)});
  // An empty tempo line is the question's default: nothing to answer with.
  if (!taken.tempoCodes.empty()) {
    values.push_back({std::string(kTempoKey), utf8OfCp437(taken.tempoCodes)});
  }
  values.push_back({std::string(kAccentsKey), taken.accentsOn ? "yes" : "no"});
  return values;
}

namespace {

// The refusal of a value kept for the session by the option's reader or the checks.
std::optional<std::string> refusalOf(const StoredValue& value, const ValueCheck& check) {
  const OptionRule* rule = findOption(value.name);
  // The reader needs options to write into; these are thrown away, so that testing a value changes
  // no setting of the run.
  HostOptions scratch;
  std::string why;
  if (!rule || !rule->read(*rule, value.value, scratch, why)) return "bad value for " + value.name;
  if (check) return check(SettingEntry{value.name, value.value, 0});
  return std::nullopt;
}

}  // namespace

void LastSessionRecord::entryTaken(const TakenAnswers& answers) {
  // A fault of an earlier entry must not outlast a later one that is kept.
  fault_.clear();
  std::vector<StoredValue> values = lastSessionValues(given_, answers);
  // What is kept must read back as it was taken: the same readers and checks as the file's.
  // A tempo line the checks refuse ("fast", "96.5") was read by the dialog as a number: the
  // tempo it set stands in for it.
  for (StoredValue& value : values) {
    if (value.name == kTempoKey && refusalOf(value, check_)) {
      value.value = std::to_string(answers.tempo);
    }
    // A tempo replaced above is tested again here. The first refusal ends the call before the file
    // is touched, so the old last session stays whole.
    if (std::optional<std::string> refusal = refusalOf(value, check_)) {
      fault_ = "rhythmate: the last session was not kept: " + *refusal;
      return;
    }
  }
  const SettingsEdit edit = [&](const std::optional<std::string>& old,
                                std::string& refusal) -> std::optional<std::string> {
    const std::string text = old ? *old : newSettingsText();
    const std::optional<SettingsText> parsed = checkedText(place_, text, check_, refusal);
    if (!parsed) return std::nullopt;
    // The empty name stands for the last session, as in sectionName.
    return withSection(text, *parsed, {}, values);
  };
  std::string problem;
  if (!editSettingsFile(place_, edit, problem)) {
    fault_ = problem + " (the last session was not kept)";
  }
}

}  // namespace rhythmate::host
