// The text of the settings file: presets and the last session as sections of `key = value`
// lines, read and checked line by line, and edited a section at a time so that the rest of
// the file (its comments among it) stays as the user wrote it.
//
//   # a comment
//   [preset waltz]
//   rhythm = -4 4 4
//   tempo = 160
//
//   [last session]
//   rhythm = 4 4 4 4
//   accents = no
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_options.h"

namespace rhythmate::host {

inline constexpr std::size_t kMaxSettingsBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMaxSettingsLine = 4096;  // bytes, without the line end

struct SettingEntry {
  std::string key;    // the name of a storable option of the table
  std::string value;  // as written, blanks around it taken off
  int line = 0;       // 1-based
};

struct SettingsSection {
  std::string presetName;  // empty: the last session
  int line = 0;            // of its header
  int lastLine = 0;        // the last line that belongs to it (before the next header)
  std::vector<SettingEntry> entries;
};

struct SettingsText {
  std::vector<SettingsSection> sections;
  const SettingsSection* preset(std::string_view name) const;
  const SettingsSection* lastSession() const;
};

// A further check of one value after the option's own reader: the answer checks of the
// dialog. Gives what is wrong (without "rhythmate: "), or nothing when the value is taken.
using ValueCheck = std::function<std::optional<std::string>(const SettingEntry& entry)>;

// One problem of the file: its line (0: the file as a whole) and what is wrong.
struct SettingsProblem {
  int line = 0;
  std::string what;
};

// Reads the whole text; nothing and the first problem when any line is damaged: not UTF-8,
// a control character, too long, a section or key it does not know, a bad value, a key or a
// preset given twice. Every value goes through its option's reader and then `check`.
std::optional<SettingsText> readSettingsText(std::string_view text, const ValueCheck& check,
                                             SettingsProblem& problem);

// The header of a section: "[preset NAME]" or "[last session]".
std::string sectionHeader(std::string_view presetName);

// The text with the section replaced (in its place) or added (at the end): its header, then
// one `key = value` line per stored value. `parsed` is what readSettingsText made of `text`.
// Comments within the old section go with it.
std::string withSection(std::string_view text, const SettingsText& parsed,
                        std::string_view presetName, const std::vector<StoredValue>& values);

// The first lines of a new file.
std::string newSettingsText();

}  // namespace rhythmate::host
