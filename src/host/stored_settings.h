// Presets and the last session: the settings file read and checked whole, a preset or the
// last session answering the questions, a preset saved, the presets listed, and the record
// that keeps the answers of a live session once its entry is over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/settings_file.h"
#include "host/settings_text.h"
#include "platform/ports.h"

namespace rhythmate::host {

// The file as read: its text (nothing when it does not exist yet) and its sections.
struct LoadedSettings {
  std::optional<std::string> text;
  SettingsText parsed;
};

// The line of a problem of the file: "rhythmate: PATH:LINE: what".
std::string settingsProblemLine(const SettingsPlace& place, const SettingsProblem& problem);

// Reads and checks the whole file (a missing one is empty); nothing, and one line in
// `problem`, when it cannot be read or any line of it is damaged.
std::optional<LoadedSettings> loadSettings(const SettingsPlace& place, const ValueCheck& check,
                                           std::string& problem);

// The section that --preset or --again names; nothing, and one line in `problem`, when the
// file has none.
const SettingsSection* chosenSection(const SettingsPlace& place, const LoadedSettings& loaded,
                                     const HostOptions& options, std::string& problem);

// Answers with the section's values every storable option that the command line did not
// give (those in `stored`, to which the section's values are added); each value goes
// through its option's reader again.
bool answerFrom(const SettingsPlace& place, const SettingsSection& section, HostOptions& options,
                std::vector<StoredValue>& stored, std::string& problem);

// --save-preset: the storable options given, kept as the preset of that name (replacing one
// of the same name). Refuses, leaving the file as it was, when the file is damaged.
bool savePreset(const SettingsPlace& place, const std::string& name,
                const std::vector<StoredValue>& stored, const ValueCheck& check,
                std::string& problem);

// --list-presets: one line per preset, "NAME: --rhythm='-4 4 6' --tempo=96", in the order
// of the file; every byte printable.
std::string presetList(const SettingsText& parsed);

// The values a live session keeps as the last session once its entry is over: the storable
// options that the entry dialog does not answer, as the run was given them, then what the
// dialog took (the rhythm and tempo lines as typed, the accent answer).
std::vector<StoredValue> lastSessionValues(const std::vector<StoredValue>& given,
                                           const TakenAnswers& taken);

// The host's record of the last session: at each entry that is over, the last session of
// the file is replaced. A tempo line the checks would refuse when read back is kept as the
// tempo the dialog set; a damaged file is not replaced, nor is a rhythm line kept that the
// checks would refuse: the line saying so waits in fault().
class LastSessionRecord : public EntryRecord {
 public:
  LastSessionRecord(SettingsPlace place, std::vector<StoredValue> given, ValueCheck check)
      : place_(std::move(place)), given_(std::move(given)), check_(std::move(check)) {}
  void entryTaken(const TakenAnswers& answers) override;
  // The line about the latest entry when it could not be kept; empty when it was.
  const std::string& fault() const { return fault_; }

 private:
  SettingsPlace place_;
  std::vector<StoredValue> given_;
  ValueCheck check_;
  std::string fault_;
};

}  // namespace rhythmate::host
