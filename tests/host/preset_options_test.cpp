// The options of presets and the last session on the command line: the names a preset may
// have, what may go with --save-preset, and the values kept for a preset as they were given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/option_table.h"

namespace rhythmate::host {
namespace {

ParsedOptions parse(std::vector<std::string_view> arguments) {
  return parseHostOptions(arguments);
}

TEST(PresetOptions, APresetNameIsAShortWordOfASafeSet) {
  for (std::string_view name : {"a", "Waltz", "7-8_time.v2", "abcdefghijklmnopqrstuvwxyz012345"}) {
    SCOPED_TRACE(name);
    const std::string preset = "--preset=" + std::string(name);
    const ParsedOptions parsed = parse({preset});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->presetName, name);
    const std::string save = "--save-preset=" + std::string(name);
    const ParsedOptions saved = parse({save, "--tempo=90"});
    ASSERT_TRUE(saved.options) << saved.error;
    EXPECT_EQ(saved.options->savePreset, name);
    EXPECT_EQ(saved.options->presetName, "");
  }
  for (std::string_view name : {"", ".", "..", "../x", "a/b", ".hidden", "-x", "_x", "a b", "a=b",
                                "é", "abcdefghijklmnopqrstuvwxyz0123456", "a\x1b[2J"}) {
    SCOPED_TRACE(name);
    for (const char* option : {"--preset=", "--save-preset="}) {
      const std::string argument = option + std::string(name);
      const ParsedOptions parsed = parse({argument, "--tempo=90"});
      EXPECT_FALSE(parsed.options);
      EXPECT_NE(parsed.error.find("a preset name is 1 to 32 letters"), std::string::npos)
          << parsed.error;
      EXPECT_EQ(parsed.error.find('\x1b'), std::string::npos);
    }
  }
}

TEST(PresetOptions, OnlyTheOptionsAPresetKeepsGoWithSavePreset) {
  struct Case {
    std::vector<std::string_view> arguments;
    const char* error;  // the refusal's line, or its beginning; empty: taken
  };
  const Case cases[] = {
      {{"--save-preset=a", "--rhythm=-4 4 6", "--tempo=90", "--accents=no"}, ""},
      {{"--save-preset=a", "--volume=50", "--tempo=90"},
       "rhythmate: --volume cannot be used with --save-preset"},
      {{"--save-preset=a", "--tempo=90", "--render=x.wav", "--bars=2"},
       "rhythmate: --render cannot be used with --save-preset"},
      {{"--save-preset=a", "--preset=b", "--tempo=90"},
       "rhythmate: --preset cannot be used with --save-preset"},
      {{"--save-preset=a"}, "rhythmate: --save-preset needs --"},
      {{"--save-preset=a", "--save-preset=b", "--tempo=1"}, "rhythmate: --save-preset given twice"},
      {{"--preset=a", "--again"}, "rhythmate: --preset cannot be used with --again"},
      // A track may take its rhythm from a preset or the last session: the file says later.
      {{"--render=x.wav", "--bars=2", "--preset=a"}, ""},
      {{"--render=x.wav", "--bars=2", "--again"}, ""},
      {{"--render=x.wav", "--bars=2"}, "rhythmate: --render needs --rhythm"},
      {{"--list-presets"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.front()) + " " + std::string(c.arguments.back()));
    const ParsedOptions parsed = parse(c.arguments);
    // The line as the case gives it, or its beginning.
    if (std::string_view(c.error).empty()) {
      EXPECT_EQ(parsed.error, "");
    } else {
      EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
    EXPECT_EQ(parsed.options.has_value(), std::string_view(c.error).empty());
  }
}

TEST(PresetOptions, SavePresetAloneNamesEveryOptionAPresetKeeps) {
  const std::string line = parse({"--save-preset=a"}).error;
  const std::string lead = "rhythmate: --save-preset needs ";
  ASSERT_EQ(line.rfind(lead, 0), 0u) << line;
  const std::string error = line.substr(lead.size() - 1);  // " --a or --b"
  for (const OptionRule& rule : optionTable()) {
    const std::string dashed = " --" + std::string(rule.name);
    const bool named = error.find(dashed + " ") != std::string::npos || error.ends_with(dashed);
    EXPECT_EQ(named, rule.storable) << rule.name << ": " << error;
  }
}

TEST(PresetOptions, TheStorableOptionsAreKeptAsGivenAndOnlyThey) {
  const ParsedOptions parsed = parse(
      {"--tempo= 96", "--volume=40", "--rhythm=-4 4 6", "--start", "--accents=no", "--again"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.stored,
            (std::vector<StoredValue>{{"tempo", " 96"}, {"rhythm", "-4 4 6"}, {"accents", "no"}}));
  // A default is kept as given too: beside a preset, it wins over the preset's value.
  EXPECT_EQ(parse({"--count-in=0", "--preset=a"}).stored,
            (std::vector<StoredValue>{{"count-in", "0"}}));
  EXPECT_TRUE(parsed.options->again);
  // The answers are storable; what belongs to a machine or a single run is not.
  for (const char* name : {"rhythm", "tempo", "accents", "count-in", "click"}) {
    EXPECT_TRUE(findOption(name)->storable) << name;
  }
  for (const char* name : {"audio", "volume", "display", "trace", "video", "start", "rate",
                           "render", "bars", "at", "preset", "again", "save-preset"}) {
    EXPECT_FALSE(findOption(name)->storable) << name;
  }
}

}  // namespace
}  // namespace rhythmate::host
