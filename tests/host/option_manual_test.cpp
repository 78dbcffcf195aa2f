// The manual page's option list against the option table: every option of the table has
// its entry, with the same value forms, limits, default and modes, and no entry names an
// option the program does not have.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/option_table.h"

namespace rhythmate::host {
namespace {

// One .TP entry of the page: its tags (.TP's line and each .TQ's) and its text, as plain
// text.
struct ManualEntry {
  // One element for each .TP or .TQ line, so an entry that documents several forms of an option
  // holds several tags.
  std::vector<std::string> tags;
  std::string body;
};

// Walks the text once and consumes each backslash together with what follows it: "\-\-volume"
// becomes "--volume", "\(mu" becomes "x", and a two-letter name other than aq or mu becomes "?".
std::string unescaped(std::string text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it stands.
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    if (next == '-' || next == ' ') {
      plain.push_back(next == '-' ? '-' : ' ');
    } else if (next == 'f' && i + 1 < text.size()) {
      ++i;  // a font change
    } else if (next == '(' && i + 2 < text.size()) {
      const std::string name = text.substr(i + 1, 2);
      plain += name == "aq" ? "'" : name == "mu" ? "x" : "?";
      // Leaves i on the second letter of the name; the loop's own step moves past it.
      i += 2;
    } else if (next != 'c') {  // \c joins the next line; the caller joins every line
      plain.push_back(next);
    }
  }
  return plain;
}

// A line of roff as the reader sees it: a font macro's words joined (the two-font ones
// without blanks), other requests dropped.
std::string plainLine(const std::string& line) {
  if (line.empty() || line[0] != '.') return unescaped(line);
  std::istringstream words(line);
  std::string macro;
  words >> macro;
  const bool oneFont = macro == ".B" || macro == ".I";
  // The length is tested first, so that macro[1] and macro[2] exist.
  const bool twoFonts = macro.size() == 3 &&
                        std::string("BIR").find(macro[1]) != std::string::npos &&
                        std::string("BIR").find(macro[2]) != std::string::npos;
  if (!oneFont && !twoFonts) return "";
  std::string joined;
  std::string word;
  // After a quoted last argument or trailing blanks, skipping blanks reaches the end without
  // failing, so eof() is tested too; otherwise an empty word would be read once more.
  while (words >> std::ws && !words.eof()) {
    // A quoted argument keeps its inner blanks as one word.
    if (words.peek() == '"') {
      words.get();
      std::getline(words, word, '"');
    } else {
      words >> word;
    }
    if (oneFont && !joined.empty()) joined += ' ';
    joined += word;
  }
  // Unescaping comes last and also drops a trailing \c, so continues() has to be asked about the
  // raw line. For example, ".BI \-\-volume= PERCENT" gives "--volume=PERCENT".
  return unescaped(joined);
}

// The length test keeps size() - 2 from wrapping round on a line shorter than two characters.
bool continues(const std::string& line) {
  return line.size() >= 2 && line.compare(line.size() - 2, 2, "\\c") == 0;
}

// Works in two passes: the first keeps the lines of the OPTIONS section, the second hands each
// line to a new tag, to the body of the latest entry, or to the string that a \c left open.
std::vector<ManualEntry> optionEntries() {
  std::ifstream page(std::string(RHYTHMATE_SOURCE_DIR) + "/packaging/rhythmate.1");
  // An ASSERT cannot be used in a function that returns a value. An unreadable page yields an
  // empty list, which TheReaderFindsTheEntries rejects.
  EXPECT_TRUE(page) << "packaging/rhythmate.1 cannot be read";
  std::vector<std::string> lines;
  bool inOptions = false;
  for (std::string line; std::getline(page, line);) {
    // Any other section heading switches collecting off again.
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (inOptions) lines.push_back(line);
  }
  std::vector<ManualEntry> entries;
  bool tagNext = false;
  std::string* joining = nullptr;  // the text a line ending in \c carries on
  for (const std::string& line : lines) {
    if (line == ".TP" || line == ".TQ") {
      if (line == ".TP") entries.emplace_back();
      // A .TQ ahead of the first .TP has no entry to add a tag to, so the line after it is not
      // taken as a tag.
      tagNext = !entries.empty();
      continue;
    }
    if (line.rfind(".SS", 0) == 0 || line.rfind(".SH", 0) == 0) {
      joining = nullptr;
      continue;
    }
    // Text ahead of the first .TP belongs to no entry.
    if (entries.empty()) continue;
    ManualEntry& entry = entries.back();
    std::string* target = joining;
    // An open join comes first, so its line is appended with no blank and starts no new tag.
    // Otherwise the line after .TP or .TQ becomes a tag, and later lines go to the body, parted by
    // a blank.
    if (!target && tagNext) {
      entry.tags.emplace_back();
      target = &entry.tags.back();
    } else if (!target) {
      if (!entry.body.empty()) entry.body += ' ';
      target = &entry.body;
    }
    *target += plainLine(line);
    joining = continues(line) ? target : nullptr;
    // Cleared only when the tag is complete, so the next line starts the body.
    if (!joining) tagNext = false;
  }
  return entries;
}

// The entries whose tags name the option (--name, or -L, --name).
std::vector<const ManualEntry*> entriesOf(const std::vector<ManualEntry>& entries,
                                          const OptionRule& rule) {
  const std::string name = "--" + std::string(rule.name);
  std::vector<const ManualEntry*> found;
  for (const ManualEntry& entry : entries) {
    for (const std::string& tag : entry.tags) {
      // The name counts only at the start of the tag or straight after "-L, "; a mention further
      // inside does not.
      const std::size_t at = tag.find(name);
      const bool named =
          at != std::string::npos &&
          (at == 0 || tag.compare(0, at, "-" + std::string(1, rule.letter) + ", ") == 0);
      // The character after the name must end it, or an option would also match a longer one that
      // begins with the same letters. When the name is not found this sum is meaningless, but
      // named is false and it is not used.
      const std::size_t after = at + name.size();
      if (named &&
          (after == tag.size() || std::string("=[ ").find(tag[after]) != std::string::npos)) {
        found.push_back(&entry);
        // One match is enough: an entry with several tags for the same option is listed once.
        break;
      }
    }
  }
  return found;
}

// Splits at each '|': "a|b" gives "a" and "b". An empty form gives one empty string, because the
// loop also runs at from == size(); the caller skips it.
std::vector<std::string> alternativesOf(std::string_view form) {
  std::vector<std::string> alternatives;
  for (std::size_t from = 0; from <= form.size();) {
    const std::size_t end = std::min(form.find('|', from), form.size());
    alternatives.emplace_back(form.substr(from, end - from));
    from = end + 1;
  }
  return alternatives;
}

// Pins the reader to known entries. Without it, a reader that found nothing would let
// EveryEntryNamesAnOptionOfTheTable pass with no entry checked.
TEST(OptionManual, TheReaderFindsTheEntries) {
  const std::vector<ManualEntry> entries = optionEntries();
  ASSERT_FALSE(entries.empty());
  const OptionRule* volume = findOption("volume");
  ASSERT_NE(volume, nullptr);
  const auto found = entriesOf(entries, *volume);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->tags, std::vector<std::string>{"--volume=PERCENT"});
  EXPECT_EQ(found[0]->body, "Loudness of the clicks, 0 to 100 (default 100).");
  const auto audio = entriesOf(entries, *findOption("audio"));
  ASSERT_EQ(audio.size(), 4u);
  EXPECT_EQ(audio[1]->tags,
            (std::vector<std::string>{"--audio=pulse[:DEVICE]", "--audio=alsa[:DEVICE]",
                                      "--audio=jack[:DEVICE]"}));
}

TEST(OptionManual, EveryOptionOfTheTableHasItsEntry) {
  const std::vector<ManualEntry> entries = optionEntries();
  // The option that chooses the mode is looked up first, since its entry must name other options
  // that are checked in the loop below.
  const OptionRule* chooser = nullptr;
  for (const OptionRule& rule : optionTable()) {
    if (rule.choosesMode) chooser = &rule;
  }
  ASSERT_NE(chooser, nullptr);
  const std::vector<const ManualEntry*> chooserEntries = entriesOf(entries, *chooser);
  ASSERT_EQ(chooserEntries.size(), 1u);
  const std::string& chooserBody = chooserEntries[0]->body;

  for (const OptionRule& rule : optionTable()) {
    SCOPED_TRACE(rule.name);
    const std::vector<const ManualEntry*> found = entriesOf(entries, rule);
    ASSERT_FALSE(found.empty()) << "no entry names --" << rule.name;
    std::string tags;
    std::string body;
    for (const ManualEntry* entry : found) {
      // The line break keeps a search from matching across the end of one tag and the start of the
      // next.
      for (const std::string& tag : entry->tags) tags += tag + "\n";
      body += entry->body + "\n";
    }
    if (rule.letter != 0) {
      EXPECT_NE(tags.find(std::string("-") + rule.letter + ", --" + rule.name), std::string::npos);
    }
    for (const std::string& alternative : alternativesOf(rule.valueForm)) {
      if (alternative.empty()) continue;
      EXPECT_NE(tags.find(alternative), std::string::npos) << "the value " << alternative;
    }
    if (rule.range) {
      EXPECT_NE(body.find(rangeText(*rule.range)), std::string::npos) << rangeText(*rule.range);
      // A range with text for values beyond its upper limit must also have that limit written as a
      // duration in the body.
      if (!rule.range->beyondMost.empty()) {
        EXPECT_NE(body.find(durationText(rule.range->most)), std::string::npos);
      }
    }
    if (!rule.defaultValue.empty()) {
      // Either the entry of the default value says it is the default, or the option's entry
      // names its default.
      const std::string tag = "--" + std::string(rule.name) + "=" + std::string(rule.defaultValue);
      // The first way is a phrase such as "(default 100)" anywhere in the option's entries.
      bool said =
          body.find("(default " + std::string(rule.defaultValue) + ")") != std::string::npos;
      for (const ManualEntry* entry : found) {
        // The second way needs a tag that is exactly --name=default, in an entry whose own body
        // has the word "default".
        for (const std::string& t : entry->tags) {
          if (t == tag && entry->body.find("default") != std::string::npos) said = true;
        }
      }
      EXPECT_TRUE(said) << "the default " << rule.defaultValue;
    }
    // The modes: an option of the track alone says so; the track's entry names the options
    // it refuses and the ones it needs.
    if (rule.modes == kRenderMode && !rule.choosesMode) {
      EXPECT_EQ(body.rfind("With --render", 0), 0u) << body;
    }
    // True when the live bit is set and the render bit is clear; other mode bits do not matter.
    const bool liveOnly = (rule.modes & (kLiveMode | kRenderMode)) == kLiveMode;
    const bool needed = (rule.modes & kRenderMode) != 0 && rule.presence != Presence::Optional &&
                        rule.presence != Presence::Repeatable && !rule.choosesMode;
    if (liveOnly || needed) {
      EXPECT_NE(chooserBody.find("--" + std::string(rule.name)), std::string::npos)
          << "the entry of --" << chooser->name << " names it";
    }
  }
}

// The reverse direction: a tag left on the page after its option has gone from the table fails
// here.
TEST(OptionManual, EveryEntryNamesAnOptionOfTheTable) {
  for (const ManualEntry& entry : optionEntries()) {
    ASSERT_FALSE(entry.tags.empty());
    for (const std::string& tag : entry.tags) {
      const std::size_t at = tag.find("--");
      ASSERT_NE(at, std::string::npos) << tag;
      // For "--volume=PERCENT", at is 0 and end is 8, so the name is the 6 characters from
      // position 2, "volume". With none of these characters in the tag, the name runs to its end.
      const std::size_t end = tag.find_first_of("=[ ", at);
      const std::string name = tag.substr(at + 2, end == std::string::npos ? end : end - at - 2);
      EXPECT_NE(findOption(name), nullptr) << tag;
    }
  }
}

}  // namespace
}  // namespace rhythmate::host
