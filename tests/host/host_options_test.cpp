#include "host/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rhythmate::host {
namespace {

ParsedOptions parse(std::vector<std::string_view> arguments) {
  return parseHostOptions(arguments);
}

TEST(HostOptions, NoArgumentsGiveTheDefaults) {
  const ParsedOptions parsed = parse({});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->audio, AudioChoice::Auto);
  EXPECT_EQ(parsed.options->display, AdapterKind::Pages40);
  EXPECT_TRUE(parsed.options->tracePath.empty());
  EXPECT_FALSE(parsed.options->help);
  EXPECT_FALSE(parsed.options->version);
}

TEST(HostOptions, EveryAcceptedValueIsRead) {
  const ParsedOptions parsed =
      parse({"--audio=wav:out/take 1.wav", "--display=single", "--trace=/tmp/run.trace"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->audio, AudioChoice::Wav);
  EXPECT_EQ(parsed.options->wavPath, "out/take 1.wav");
  EXPECT_EQ(parsed.options->display, AdapterKind::Single);
  EXPECT_EQ(parsed.options->tracePath, "/tmp/run.trace");

  struct Case {
    std::string_view argument;
    AudioChoice audio;
    AdapterKind display;
  };
  const Case cases[] = {
      {"--audio=auto", AudioChoice::Auto, AdapterKind::Pages40},
      {"--audio=none", AudioChoice::None, AdapterKind::Pages40},
      {"--display=pages40", AudioChoice::Auto, AdapterKind::Pages40},
      {"--display=pages80", AudioChoice::Auto, AdapterKind::Pages80},
      {"--display=single", AudioChoice::Auto, AdapterKind::Single},
  };
  for (const Case& c : cases) {
    const ParsedOptions one = parse({c.argument});
    ASSERT_TRUE(one.options) << c.argument << ": " << one.error;
    EXPECT_EQ(one.options->audio, c.audio) << c.argument;
    EXPECT_EQ(one.options->display, c.display) << c.argument;
  }
}

TEST(HostOptions, HelpAndVersionAreFlags) {
  const ParsedOptions parsed = parse({"--version", "--help"});
  ASSERT_TRUE(parsed.options);
  EXPECT_TRUE(parsed.options->help);
  EXPECT_TRUE(parsed.options->version);
  EXPECT_FALSE(parse({"--help=yes"}).options);
}

TEST(HostOptions, BadArgumentsGiveOneLineNamingThem) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"--colour"}, "rhythmate: unknown option '--colour'"},
      {{"rhythm.txt"}, "rhythmate: unknown option 'rhythm.txt'"},
      {{"-h"}, "rhythmate: unknown option '-h'"},
      {{"--audio"}, "rhythmate: bad value for --audio: ''"},
      {{"--audio=alsa"}, "rhythmate: bad value for --audio: 'alsa'"},
      {{"--audio=wav:"}, "rhythmate: bad value for --audio: 'wav:'"},
      {{"--audio=wav:dir/"}, "rhythmate: bad value for --audio: 'wav:dir/'"},
      {{"--display=cga"}, "rhythmate: bad value for --display: 'cga'"},
      {{"--display=Pages40"}, "rhythmate: bad value for --display: 'Pages40'"},
      {{"--trace="}, "rhythmate: bad value for --trace: ''"},
      {{"--audio=none", "--audio=auto"}, "rhythmate: --audio given twice"},
      {{"--display=single", "--display=single"}, "rhythmate: --display given twice"},
      {{"--trace=a", "--trace=b"}, "rhythmate: --trace given twice"},
      {{"--audio=wav:x", "--trace=x"},
       "rhythmate: the trace and the WAV file must be different files"},
      {{"--audio=none", "--bogus", "--help"}, "rhythmate: unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.options) << c.line;
    EXPECT_EQ(parsed.error, c.line);
  }
}

TEST(HostOptions, ControlCharactersNeverReachTheErrorLine) {
  const ParsedOptions parsed = parse({"--x\033[2J\x07"});
  ASSERT_FALSE(parsed.options);
  EXPECT_EQ(parsed.error, "rhythmate: unknown option '--x?[2J?'");
  // A path with control characters is refused, not used.
  const ParsedOptions path = parse({"--trace=a\nb"});
  ASSERT_FALSE(path.options);
  EXPECT_EQ(path.error, "rhythmate: bad value for --trace: 'a?b'");
}

TEST(HostOptions, AVeryLongArgumentIsCutShortInTheErrorLine) {
  const std::string argument = "--" + std::string(200, 'x');
  const ParsedOptions parsed = parse({argument});
  ASSERT_FALSE(parsed.options);
  EXPECT_EQ(parsed.error, "rhythmate: unknown option '--" + std::string(58, 'x') + "...'");
}

TEST(HostOptions, ArgvSkipsTheProgramName) {
  const char* argv[] = {"rhythmate", "--audio=none", "--display=pages80"};
  const ParsedOptions parsed = parseHostOptions(3, argv);
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->audio, AudioChoice::None);
  EXPECT_EQ(parsed.options->display, AdapterKind::Pages80);
}

TEST(HostOptions, UsageNamesEveryOptionAndVersionNamesTheRelease) {
  const std::string usage = usageText();
  EXPECT_EQ(usage.rfind("Usage: rhythmate ", 0), 0u);
  for (const char* option : {"--audio=auto|none|wav:PATH", "--display=pages40|pages80|single",
                             "--trace=PATH", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(versionText().rfind("rhythmate ", 0), 0u);
  EXPECT_NE(versionText().find(RHYTHMATE_VERSION_TEXT), std::string::npos);
  EXPECT_NE(versionText().find(RHYTHMATE_RELEASE_DATE), std::string::npos);
  EXPECT_EQ(versionText().find('\n'), std::string::npos);
}

}  // namespace
}  // namespace rhythmate::host
