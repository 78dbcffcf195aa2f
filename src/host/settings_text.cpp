/*
 * Parses the settings text, checks it and rewrites one section of it. readSettingsText cuts the
 * text into lines and feeds them in order to one Reader, which collects sections and stops at the
 * first line it refuses. Values are tried against their option's rule but kept as strings. The
 * line numbers noted on the way are what withSection cuts by, so it needs the very text that was
 * parsed.
 */
#include "host/settings_text.h"

#include <algorithm>

#include "host/control_characters.h"
#include "host/option_table.h"
#include "host/preset_names.h"

namespace rhythmate::host {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLastSession = "last session";  // the header's words
constexpr std::string_view kPresetWord = "preset";

std::string_view trimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(kBlanks);
  // Without this, substr would throw for a text of blanks alone, as npos lies past its end.
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(kBlanks) - from + 1);
}

std::string quoted(std::string_view text) {
  return "'" + printableArgument(text) + "'";
}

// The byte (0-based) where the line stops being UTF-8 text, or holds a control character
// other than the tab that may stand between the parts of a line; nothing when it is text.
std::optional<std::size_t> firstUnprintable(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    const auto lead = static_cast<unsigned char>(line[pos]);
    // The lead byte's high bits give the length of the sequence. A continuation byte in this
    // place, or 0xF8 and above, gives 0 and is refused.
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || pos + length > line.size()) return pos;
    // Keeps the payload bits of the lead byte. For 0xC3 0xA9 the mask is 0x1F, leaving 3; the next
    // byte adds 0x29, and (3 << 6) | 0x29 is 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(line[pos + i]);
      if ((next & 0xC0) != 0x80) return pos;
      code = (code << 6) | (next & 0x3F);
    }
    // The least code that needs each length, indexed by length. A longer form than necessary is
    // refused: 0xC0 0x80 decodes to 0, below 0x80.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool utf8 =
        code >= kLeast[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    // The range 0x80 to 0x9F holds control characters that are valid UTF-8 in two bytes, so the
    // byte checks above let them through.
    const bool control =
        (isControlCharacter(code) && code != '\t') || (code >= 0x80 && code <= 0x9F);
    if (!utf8 || control) return pos;
    pos += length;
  }
  return std::nullopt;
}

// The lines of a text, without their line ends; a last line without one counts.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Builds the sections from lines given in ascending order. It holds references to the check and
// the problem, so both must outlive it; after a refusal the caller drops what was read.
class Reader {
 public:
  Reader(const ValueCheck& check, SettingsProblem& problem) : check_(check), problem_(problem) {}

  bool line(std::string_view raw, int number) {
    number_ = number;
    if (raw.size() > kMaxSettingsLine) {
      return fail("longer than " + std::to_string(kMaxSettingsLine) + " bytes");
    }
    if (const std::optional<std::size_t> at = firstUnprintable(raw)) {
      return fail("not text (a control character or a byte that is not UTF-8) at byte " +
                  std::to_string(*at + 1));
    }
    const std::string_view text = trimmed(raw);
    // Such a line does not move the section's lastLine. Comments after a section's last setting
    // therefore stay in the file when withSection replaces that section.
    if (text.empty() || text[0] == '#' || text[0] == ';') return true;
    if (text[0] == '[') return header(text);
    return setting(text);
  }

  SettingsText take() { return std::move(read_); }

 private:
  // Returns false so that a caller can note the problem and leave in one statement.
  bool fail(std::string what) {
    problem_ = {number_, std::move(what)};
    return false;
  }

  bool header(std::string_view text) {
    if (text.back() != ']') return fail("a section header ends with ']'");
    // The text starts with '[' and ends with ']', so it has at least two characters and the
    // subtraction cannot wrap.
    const std::string_view inside = trimmed(text.substr(1, text.size() - 2));
    SettingsSection section;
    section.line = section.lastLine = number_;
    // Splits at the first blank: "[ preset  waltz ]" gives the word "preset" and the name "waltz".
    const std::size_t blank = inside.find_first_of(kBlanks);
    const std::string_view word = inside.substr(0, blank);
    const std::string_view name =
        blank == std::string_view::npos ? std::string_view{} : trimmed(inside.substr(blank));
    if (word == "last" && name == "session") {
      if (const SettingsSection* first = read_.lastSession()) {
        return fail("the last session given twice (first on line " + std::to_string(first->line) +
                    ")");
      }
    } else if (word == kPresetWord) {
      if (!isPresetName(name))
        return fail("bad preset name " + quoted(name) + ": " + std::string(kPresetNameRule));
      // Looking up a name gives the first match, so a second section of that name would never be
      // found or replaced.
      if (const SettingsSection* first = read_.preset(name)) {
        return fail("preset " + quoted(name) + " given twice (first on line " +
                    std::to_string(first->line) + ")");
      }
      section.presetName = std::string(name);
    } else {
      return fail("unknown section " + quoted(text));
    }
    read_.sections.push_back(std::move(section));
    return true;
  }

  bool setting(std::string_view text) {
    // Only the first '=' divides, so a value may hold more of them: "a = b=c" has the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      return fail("neither a section header, a comment nor key = value");
    }
    if (read_.sections.empty()) return fail("a setting before the first section header");
    SettingsSection& section = read_.sections.back();
    SettingEntry entry{std::string(trimmed(text.substr(0, equals))),
                       std::string(trimmed(text.substr(equals + 1))), number_};
    const OptionRule* rule = findOption(entry.key);
    if (!rule || !rule->storable) return fail("unknown key " + quoted(entry.key));
    for (const SettingEntry& earlier : section.entries) {
      if (earlier.key == entry.key) {
        return fail(entry.key + " given twice in the section (first on line " +
                    std::to_string(earlier.line) + ")");
      }
    }
    // The blanks around the value are already gone, so a tab found here stands inside it.
    if (entry.value.find('\t') != std::string::npos) {
      return fail("bad value for " + entry.key + ": a tab within the value");
    }
    // The rule reads into throwaway options, only to learn whether it takes the value.
    HostOptions scratch;
    std::string why;
    if (!rule->read(*rule, entry.value, scratch, why)) {
      return fail("bad value for " + entry.key + ": " + (why.empty() ? quoted(entry.value) : why));
    }
    // An empty check is allowed and skipped; calling an empty std::function would throw.
    if (check_) {
      if (std::optional<std::string> refusal = check_(entry)) return fail(std::move(*refusal));
    }
    // Moved only once the setting is accepted, so the section reaches from its header to its last
    // setting.
    section.lastLine = number_;
    section.entries.push_back(std::move(entry));
    return true;
  }

  const ValueCheck& check_;
  SettingsProblem& problem_;
  SettingsText read_;
  int number_ = 0;
};

}  // namespace

// The pointer leads into `sections` and is good until that vector changes. An empty name finds
// nothing, since it marks the last session.
const SettingsSection* SettingsText::preset(std::string_view name) const {
  const auto found = std::find_if(sections.begin(), sections.end(), [name](const auto& section) {
    return !section.presetName.empty() && section.presetName == name;
  });
  return found == sections.end() ? nullptr : &*found;
}

const SettingsSection* SettingsText::lastSession() const {
  const auto found = std::find_if(sections.begin(), sections.end(),
                                  [](const auto& section) { return section.presetName.empty(); });
  return found == sections.end() ? nullptr : &*found;
}

std::optional<SettingsText> readSettingsText(std::string_view text, const ValueCheck& check,
                                             SettingsProblem& problem) {
  // readIn passes on at most one byte more than the limit, so a file that is too large is caught
  // by this test.
  if (text.size() > kMaxSettingsBytes) {
    problem = {0, "larger than " + std::to_string(kMaxSettingsBytes) + " bytes"};
    return std::nullopt;
  }
  Reader reader(check, problem);
  int number = 0;
  for (std::string_view line : linesOf(text)) {
    if (!reader.line(line, ++number)) return std::nullopt;
  }
  return reader.take();
}

std::string sectionHeader(std::string_view presetName) {
  if (presetName.empty()) return "[" + std::string(kLastSession) + "]";
  return "[" + std::string(kPresetWord) + " " + std::string(presetName) + "]";
}

// Line ends are made uniform: each kept line gets a '\n', even a last one that had none. Values
// are written as given, without a check here.
std::string withSection(std::string_view text, const SettingsText& parsed,
                        std::string_view presetName, const std::vector<StoredValue>& values) {
  std::string block = sectionHeader(presetName) + "\n";
  for (const StoredValue& value : values) block += value.name + " = " + value.value + "\n";
  const SettingsSection* old =
      presetName.empty() ? parsed.lastSession() : parsed.preset(presetName);
  const std::vector<std::string_view> lines = linesOf(text);
  std::string edited;
  if (!old) {
    for (std::string_view line : lines) edited += std::string(line) + "\n";
    // One blank line parts the new section from what stands before it, unless the text already
    // ends in a blank line. A non-empty `edited` means that `lines` has a last element.
    if (!edited.empty() && !trimmed(lines.back()).empty()) edited += "\n";
    return edited + block;
  }
  for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
    if (number == old->line) edited += block;
    if (number < old->line || number > old->lastLine) {
      edited += std::string(lines[static_cast<std::size_t>(number) - 1]) + "\n";
    }
  }
  return edited;
}

// The keys come from the option table, by the same storable flag that Reader::setting tests. The
// text is comments alone, so parsing it gives no sections and withSection adds the first one at
// the end.
std::string newSettingsText() {
  std::string keys;
  for (const OptionRule& rule : optionTable()) {
    if (rule.storable) keys += (keys.empty() ? "" : ", ") + std::string(rule.name);
  }
  return "# rhythmate: presets and the last session (see rhythmate(1), FILES).\n"
         "# One [preset NAME] section per preset and one [last session], each with\n"
         "# key = value lines, a value as the option of that name takes it. Keys:\n"
         "# " +
         keys + "\n";
}

}  // namespace rhythmate::host
