// The settings file's text: what a hand-edited file may hold, every damage refused with its
// line, and sections replaced or added with the rest of the text kept as it was.
#include "host/settings_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rhythmate::host {
namespace {

// Puts the problem last so that a test can leave the check out and meet the text's own rules
// alone. A refused text gives no value, with its line and reason in problem.
std::optional<SettingsText> read(std::string_view text, SettingsProblem& problem,
                                 const ValueCheck& check = {}) {
  return readSettingsText(text, check, problem);
}

TEST(SettingsText, ReadsPresetsTheLastSessionCommentsAndBlanks) {
  const std::string text =
      "# comment\n"
      "; another\n"
      "\n"
      "[preset waltz]\n"
      "  rhythm\t=  -4 4 4  \n"
      "tempo=160\n"
      "[ last   session ]\n"
      "accents = no\n"
      "[preset Slow_2.b-x]";  // the last line without its line end
  SettingsProblem problem;
  const std::optional<SettingsText> parsed = read(text, problem);
  ASSERT_TRUE(parsed) << problem.line << ": " << problem.what;
  ASSERT_EQ(parsed->sections.size(), 3u);
  const SettingsSection* waltz = parsed->preset("waltz");
  ASSERT_NE(waltz, nullptr);
  EXPECT_EQ(waltz->line, 4);
  ASSERT_EQ(waltz->entries.size(), 2u);
  EXPECT_EQ(waltz->entries[0].key, "rhythm");
  // The blanks and tabs around the key and the value are dropped, those between the numbers stay.
  EXPECT_EQ(waltz->entries[0].value, "-4 4 4");
  EXPECT_EQ(waltz->entries[0].line, 5);
  EXPECT_EQ(waltz->entries[1].value, "160");
  ASSERT_NE(parsed->lastSession(), nullptr);
  EXPECT_EQ(parsed->lastSession()->entries.at(0).value, "no");
  EXPECT_NE(parsed->preset("Slow_2.b-x"), nullptr);
  EXPECT_EQ(parsed->preset("waltZ"), nullptr);  // names are told apart by case
}

// One damaged text. The line counts from 1, and 0 is for a fault of the whole text. The last field
// need only occur somewhere in the message.
struct Damage {
  const char* what;
  std::string text;
  int line;
  const char* says;
};

TEST(SettingsText, EveryDamageIsItsLineAndWhatIsWrong) {
  const std::string header = "[preset a]\n";
  // Byte numbers count from 1 within the line: 'tempo = 9' fills bytes 1 to 9, so the zero byte
  // after it is byte 10. That text is given its length, 11, because a bare literal would end at
  // the zero. The C1 control is split from '2J' because a hex escape takes in the hex digits after
  // it, and the 2 would join it. The too large text is also one overlong line, so the size has to
  // be judged first.
  const std::vector<Damage> damages = {
      {"unknown key", header + "tempo = 90\nvolume = 50\n", 3, "unknown key 'volume'"},
      {"a key of no option", header + "colour = red\n", 2, "unknown key 'colour'"},
      {"bad value", header + "accents = maybe\n", 2, "bad value for accents: 'maybe'"},
      {"control in a value", header + "rhythm = 4\t4\n", 2, "a tab within the value"},
      {"duplicate preset", header + "tempo = 1\n[preset b]\n[preset a]\n", 4,
       "preset 'a' given twice (first on line 1)"},
      {"duplicate last session", "[last session]\n\n[last session]\n", 3,
       "the last session given twice (first on line 1)"},
      {"duplicate key", header + "tempo = 90\ntempo = 91\n", 3,
       "tempo given twice in the section (first on line 2)"},
      {"overlong line", header + "rhythm = " + std::string(kMaxSettingsLine, '4') + "\n", 2,
       "longer than 4096 bytes"},
      {"binary junk", header + std::string("tempo = 9\0\x01", 11) + "\n", 2, "at byte 10"},
      {"not UTF-8", header + "rhythm = 4 \xff\xfe\n", 2, "not UTF-8) at byte 12"},
      {"a C1 control",
       header + "rhythm = 4 \xc2\x9b"
                "2J\n",
       2, "at byte 12"},
      {"a carriage return", header + "tempo = 90\r\n", 2, "at byte 11"},
      {"escape sequence", "# \x1b]0;title\x07\n", 1, "at byte 3"},
      {"setting before a section", "tempo = 90\n", 1, "before the first section header"},
      {"unknown section", "[presets]\n", 1, "unknown section '[presets]'"},
      {"bad preset name", "[preset ../../etc]\n", 1, "bad preset name '../../etc'"},
      {"preset without a name", "[preset]\n", 1, "bad preset name ''"},
      {"unclosed header", "[preset a\n", 1, "ends with ']'"},
      {"neither", header + "just words\n", 2, "neither a section header"},
      {"too large", "#" + std::string(kMaxSettingsBytes, 'x'), 0, "larger than 65536 bytes"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // A fresh problem for each text, so nothing left from the row before can pass for this row's
    // answer.
    SettingsProblem problem;
    EXPECT_FALSE(read(damage.text, problem));
    EXPECT_EQ(problem.line, damage.line);
    EXPECT_NE(problem.what.find(damage.says), std::string::npos) << problem.what;
  }
}

// The check may refuse a value that the key's own reader takes. It is called in the order of the
// text, and its message is passed on unchanged with the line of the entry.
TEST(SettingsText, EveryValueGoesThroughTheCheckAfterItsReader) {
  std::vector<std::string> checked;
  const ValueCheck check = [&checked](const SettingEntry& entry) -> std::optional<std::string> {
    checked.push_back(entry.key + "=" + entry.value);
    if (entry.value == "96.5") return "--tempo: '96.5' reads as 96";
    return std::nullopt;
  };
  SettingsProblem problem;
  EXPECT_TRUE(read("[preset a]\nrhythm = 4 4\ntempo = 96\n", problem, check));
  EXPECT_EQ(checked, (std::vector<std::string>{"rhythm=4 4", "tempo=96"}));
  EXPECT_FALSE(read("[preset a]\ntempo = 96.5\n", problem, check));
  EXPECT_EQ(problem.line, 2);
  EXPECT_EQ(problem.what, "--tempo: '96.5' reads as 96");
  // A value its reader refuses never reaches the check.
  checked.clear();
  // The list is emptied first because the refused 96.5 above was recorded too.
  EXPECT_FALSE(read("[preset a]\naccents = 1\n", problem, check));
  EXPECT_TRUE(checked.empty());
}

TEST(SettingsText, ASectionIsReplacedInItsPlaceAndTheRestOfTheTextKept) {
  const std::string text =
      "# my presets\n"
      "[preset a]\n"
      "tempo = 90\n"
      "# about a's rhythm, between its lines\n"
      "rhythm = 4 4\n"
      "\n"
      "# about the last session\n"
      "[last session]\n"
      "tempo = 100\n";
  SettingsProblem problem;
  const std::optional<SettingsText> parsed = read(text, problem);
  ASSERT_TRUE(parsed);
  // The section's own lines go, with the comment between them, while the blank line and the
  // comment ahead of the next header stay. The new values stand in the order given.
  const std::string edited =
      withSection(text, *parsed, "a", {{"rhythm", "-4 4 6"}, {"accents", "no"}});
  EXPECT_EQ(edited,
            "# my presets\n"
            "[preset a]\n"
            "rhythm = -4 4 6\n"
            "accents = no\n"
            "\n"
            "# about the last session\n"
            "[last session]\n"
            "tempo = 100\n");
  // Made from the first text and its parse again, so the edit above doesn't show here. The last
  // section runs to the end of the text, so nothing may follow its new value.
  const std::string session = withSection(text, *parsed, "", {{"tempo", "120"}});
  EXPECT_EQ(session.substr(session.find("[last session]")), "[last session]\ntempo = 120\n");
  EXPECT_EQ(session.substr(0, session.find("[last session]")),
            text.substr(0, text.find("[last session]")));
}

TEST(SettingsText, WhatIsWrittenReadsBackAsItWasGiven) {
  const std::vector<StoredValue> waltz = {{"rhythm", "-4 4 4"}, {"tempo", "160"}};
  const std::vector<StoredValue> last = {{"rhythm", "♫ 4"}, {"accents", "yes"}};
  std::string text = newSettingsText();
  // Both pairs deduce to a const char pointer and a vector, whatever the length of the name, so
  // they fit in one list. Each round reads the text anew, because the parse given to withSection
  // has to describe that very text and the round before changed it.
  for (const auto& [name, values] : {std::pair{"waltz", waltz}, std::pair{"", last}}) {
    SettingsProblem problem;
    const std::optional<SettingsText> parsed = read(text, problem);
    ASSERT_TRUE(parsed) << problem.line << ": " << problem.what << "\n" << text;
    text = withSection(text, *parsed, name, values);
  }
  SettingsProblem problem;
  const std::optional<SettingsText> parsed = read(text, problem);
  ASSERT_TRUE(parsed) << problem.line << ": " << problem.what << "\n" << text;
  const auto valuesOf = [](const SettingsSection* section) {
    std::vector<StoredValue> values;
    for (const SettingEntry& entry : section->entries) values.push_back({entry.key, entry.value});
    return values;
  };
  ASSERT_NE(parsed->preset("waltz"), nullptr);
  EXPECT_EQ(valuesOf(parsed->preset("waltz")), waltz);
  ASSERT_NE(parsed->lastSession(), nullptr);
  EXPECT_EQ(valuesOf(parsed->lastSession()), last);
  // A new file starts with comments only, and every line of it fits 80 columns.
  EXPECT_EQ(text.rfind(newSettingsText(), 0), 0u);
  // The length is in bytes, so the note sign counts as three, and the sections added above are
  // measured too.
  for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
       from = end + 1) {
    EXPECT_LE(end - from, 79u) << text.substr(from, end - from);
  }
}

}  // namespace
}  // namespace rhythmate::host
