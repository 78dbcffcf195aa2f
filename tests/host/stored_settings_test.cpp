// Presets and the last session on top of the settings file: which value wins, what a live
// session keeps, what a damaged file keeps from being replaced, and the list of presets.
#include "host/stored_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace rhythmate::host {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and wraps the load, choose, answer and save calls. No
// settings file exists until writeSettings, a save or a session record makes one, so a test can
// also start without a file.
class StoredSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rhythmate-stored.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::string problem;
    place_ = *settingsPlace(root_.c_str(), nullptr, problem);
  }
  void TearDown() override { fs::remove_all(root_); }

  void writeSettings(std::string_view text) {
    fs::create_directories(place_.folder);
    std::ofstream(place_.path, std::ios::binary) << text;
  }
  std::string settings() const {
    std::ifstream in(place_.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static ParsedOptions parsed(std::vector<std::string_view> arguments) {
    ParsedOptions result = parseHostOptions(arguments);
    EXPECT_TRUE(result.options) << result.error;
    // A function that returns a value cannot use ASSERT, so after a failed parse empty options are
    // put in place and the callers can still dereference them.
    if (!result.options) result.options.emplace();
    return result;
  }
  // Loads the file and answers the options from the section they name.
  bool answer(ParsedOptions& parsed, std::string& problem) {
    // Each of the three steps can fail and leaves its reason in problem. answerFrom comes last and
    // changes parsed in place: it fills the options and the stored list from the section, except
    // where the command line already gave a value.
    const std::optional<LoadedSettings> loaded = loadSettings(place_, {}, problem);
    if (!loaded) return false;
    const SettingsSection* section = chosenSection(place_, *loaded, *parsed.options, problem);
    return section && answerFrom(place_, *section, *parsed.options, parsed.stored, problem);
  }
  bool save(std::vector<std::string_view> arguments, std::string& problem) {
    const ParsedOptions options = parsed(arguments);
    return savePreset(place_, options.options->savePreset, options.stored, {}, problem);
  }

  fs::path root_;
  SettingsPlace place_;
};

// In the third case rhythm and accents come from the command line and only the tempo, 96, from the
// preset. In the second the preset adds just rhythm and accents to the tempo already stored, which
// makes three entries, not four.
TEST_F(StoredSettings, AnOptionGivenBesideThePresetWins) {
  writeSettings("[preset a]\nrhythm = -4 4 6\ntempo = 96\naccents = no\n");
  struct Case {
    std::vector<std::string_view> arguments;
    std::string rhythm;
    std::string tempo;
    bool accents;
  };
  const Case cases[] = {
      {{"--preset=a"}, "-4 4 6", "96", false},
      {{"--preset=a", "--tempo=200"}, "-4 4 6", "200", false},
      {{"--rhythm=3 3", "--preset=a", "--accents=yes"}, "3 3", "96", true},
      {{"--preset=a", "--rhythm=", "--tempo="}, "", "", false},  // empty answers still win
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.back()));
    ParsedOptions options = parsed(c.arguments);
    std::string problem;
    ASSERT_TRUE(answer(options, problem)) << problem;
    EXPECT_EQ(options.options->rhythmAnswer, c.rhythm);
    EXPECT_EQ(options.options->tempoAnswer, c.tempo);
    EXPECT_EQ(options.options->accentsAnswer, c.accents);
    // Each answer stands once among the stored values, so a session keeps it once.
    EXPECT_EQ(options.stored.size(), 3u);
  }
}

TEST_F(StoredSettings, AMissingPresetOrSessionIsOneLineNamingTheFile) {
  std::string problem;
  ParsedOptions preset = parsed({"--preset=a"});
  EXPECT_FALSE(answer(preset, problem));
  EXPECT_EQ(problem, "rhythmate: no preset 'a' in " + place_.path + " (there is no such file yet)");
  writeSettings("[preset b]\n");
  ParsedOptions again = parsed({"--again"});
  EXPECT_FALSE(answer(again, problem));
  EXPECT_EQ(problem, "rhythmate: no last session in " + place_.path);
}

TEST_F(StoredSettings, TheSessionKeepsWhatTheDialogTookAndTheOtherStoredOptions) {
  const std::vector<StoredValue> given = {
      {"rhythm", "4 4"}, {"tempo", "90"}, {"accents", "yes"}, {"count-in", "2"}};
  // The CP437 code 14 is the note the line input shows; it is kept as its Unicode glyph.
  const std::string rhythm = "-4 4 \x0e";
  // The dialog's three keys are taken out of the given values and added again at the end, behind
  // count-in. Its empty tempo is left out, and the given 90 does not come back in its place.
  const std::vector<StoredValue> kept = lastSessionValues(given, TakenAnswers{rhythm, "", false});
  EXPECT_EQ(kept,
            (std::vector<StoredValue>{{"count-in", "2"}, {"rhythm", "-4 4 ♫"}, {"accents", "no"}}));
  EXPECT_EQ(
      lastSessionValues({}, TakenAnswers{"4 4 4 4", "132", true}),
      (std::vector<StoredValue>{{"rhythm", "4 4 4 4"}, {"tempo", "132"}, {"accents", "yes"}}));
}

// Only the lines under [last session] change: tempo = 60 gives way to three new lines, while the
// comment, the section's place and the preset stay. The file is written during entryTaken, and
// loading it with --again closes the round trip.
TEST_F(StoredSettings, TheRecordReplacesTheLastSessionAndKeepsThePresets) {
  writeSettings("# mine\n[last session]\ntempo = 60\n\n[preset a]\ntempo = 70\n");
  LastSessionRecord record(place_, {}, {});
  record.entryTaken(TakenAnswers{"-4 4 6", "96", false});
  EXPECT_EQ(record.fault(), "");
  EXPECT_EQ(settings(),
            "# mine\n[last session]\nrhythm = -4 4 6\ntempo = 96\naccents = no\n\n"
            "[preset a]\ntempo = 70\n");
  ParsedOptions again = parsed({"--again"});
  std::string problem;
  ASSERT_TRUE(answer(again, problem)) << problem;
  EXPECT_EQ(again.options->rhythmAnswer, "-4 4 6");
  EXPECT_EQ(again.options->tempoAnswer, "96");
  EXPECT_EQ(again.options->accentsAnswer, false);
}

// One unknown key stops both writers before they touch the file, so it keeps its exact bytes. The
// record keeps its message in fault(), while savePreset returns false and fills problem.
TEST_F(StoredSettings, ADamagedFileIsNotReplacedByTheSessionNorByASave) {
  const std::string damaged = "[preset a]\ntempo = 70\nvolume = 3\n";
  writeSettings(damaged);
  LastSessionRecord record(place_, {}, {});
  record.entryTaken(TakenAnswers{"4", "", true});
  EXPECT_EQ(record.fault(), "rhythmate: " + place_.path +
                                ":3: unknown key 'volume'; the file is left as it is (the last "
                                "session was not kept)");
  EXPECT_EQ(settings(), damaged);
  std::string problem;
  EXPECT_FALSE(save({"--save-preset=b", "--tempo=80"}, problem));
  EXPECT_EQ(problem,
            "rhythmate: " + place_.path + ":3: unknown key 'volume'; the file is left as it is");
  EXPECT_EQ(settings(), damaged);
}

TEST_F(StoredSettings, AnAnswerTheChecksWouldRefuseIsNotKept) {
  writeSettings("[last session]\ntempo = 60\n");
  // A check returns the reason for a refusal, or nullopt to accept. One refused entry holds back
  // the whole session: accents is not written either, and the old tempo stays.
  const ValueCheck check = [](const SettingEntry& entry) -> std::optional<std::string> {
    if (entry.key == "rhythm" && entry.value == "3+3+2") return "--rhythm: '3+3+2' reads as 3";
    return std::nullopt;
  };
  LastSessionRecord record(place_, {}, check);
  record.entryTaken(TakenAnswers{"3+3+2", "", true});
  EXPECT_EQ(record.fault(),
            "rhythmate: the last session was not kept: --rhythm: '3+3+2' reads as 3");
  EXPECT_EQ(settings(), "[last session]\ntempo = 60\n");
  // A later entry of the same session that the checks take is kept, and the fault goes.
  record.entryTaken(TakenAnswers{"3 3 2", "", true});
  EXPECT_EQ(record.fault(), "");
  EXPECT_NE(settings().find("rhythm = 3 3 2"), std::string::npos);
}

TEST_F(StoredSettings, ATempoLineTheChecksWouldRefuseIsKeptAsTheTempoTheDialogSet) {
  const ValueCheck check = [](const SettingEntry& entry) -> std::optional<std::string> {
    if (entry.key == "tempo" && (entry.value == "fast" || entry.value == "96.5")) return "no";
    return std::nullopt;
  };
  LastSessionRecord record(place_, {}, check);
  // The last value given to TakenAnswers is the tempo the dialog set. It is written only when the
  // check refuses the typed text: fast becomes 120 and 96.5 becomes 96, but 1000 passes this check
  // and is kept as typed although the tempo set is 255.
  for (const auto& [typed, tempo, kept] :
       {std::tuple{"fast", 120, "tempo = 120"}, std::tuple{"96.5", 96, "tempo = 96"},
        std::tuple{"1000", 255, "tempo = 1000"}}) {
    SCOPED_TRACE(typed);
    record.entryTaken(TakenAnswers{"4 4", typed, true, tempo});
    EXPECT_EQ(record.fault(), "");
    // The line breaks on both sides make the whole line match; without the last one, tempo = 96
    // would also be found in tempo = 96.5.
    EXPECT_NE(settings().find(std::string("\n") + kept + "\n"), std::string::npos) << settings();
  }
}

TEST_F(StoredSettings, ASaveReplacesThePresetOfItsNameAndTheListShowsEachOnALine) {
  std::string problem;
  ASSERT_TRUE(save({"--save-preset=waltz", "--rhythm=-4 4 4"}, problem)) << problem;
  ASSERT_TRUE(save({"--save-preset=odd", "--rhythm=4 'x' $y"}, problem)) << problem;
  // This replaces the first waltz whole: its rhythm is gone, not merged, and the preset keeps its
  // place ahead of odd.
  ASSERT_TRUE(save({"--save-preset=waltz", "--tempo=160", "--accents=no"}, problem)) << problem;
  const std::optional<LoadedSettings> loaded = loadSettings(place_, {}, problem);
  ASSERT_TRUE(loaded) << problem;
  // Values with blanks or shell characters are put in single quotes, where a shell does not expand
  // $y. A quote inside is written by closing the quotes, adding an escaped quote and opening them
  // again; 160 needs none of this.
  EXPECT_EQ(presetList(loaded->parsed),
            "waltz: --tempo=160 --accents=no\n"
            "odd: --rhythm='4 '\\''x'\\'' $y'\n");
}

}  // namespace
}  // namespace rhythmate::host
