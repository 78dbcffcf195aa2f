/*
 * Checks how the command line becomes options: which values are taken, what the defaults are, and
 * the exact line that answers a bad argument. A parse gives either options or an error, so the
 * tests assert the options before reading through them and print the error when that fails. Rules
 * that join several options, such as a rate that needs a file or a length that depends on the
 * rate, are tried with the options in different orders. The last tests cover the texts around the
 * parser: the refusal, the usage and the version.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/option_table.h"

namespace rhythmate::host {
namespace {

// The vector of arguments is gone when this returns, so the result must not refer to it. The
// characters behind the views are literals or strings that the calling test still holds.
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

// The path after "wav:" is kept as written, with its slash and its space.
TEST(HostOptions, EveryAcceptedValueIsRead) {
  const ParsedOptions parsed =
      parse({"--audio=wav:out/take 1.wav", "--display=single", "--trace=/tmp/run.trace"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->audio, AudioChoice::Wav);
  EXPECT_EQ(parsed.options->wavPath, "out/take 1.wav");
  EXPECT_EQ(parsed.options->display, AdapterKind::Single);
  EXPECT_EQ(parsed.options->tracePath, "/tmp/run.trace");

  // Each case gives one option, and both fields are checked, so an option that disturbed the
  // other's default would show.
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

// The same three voices are accepted with and without --render, and the place of --click among the
// other arguments does not matter.
TEST(HostOptions, ClickNamesTheVoiceLiveAndForATrack) {
  EXPECT_EQ(parse({}).options->clickVoice, ClickVoice::Speaker);
  const struct {
    std::vector<std::string_view> arguments;
    ClickVoice voice;
  } cases[] = {
      {{"--click=speaker"}, ClickVoice::Speaker},
      {{"--click=beep"}, ClickVoice::Beep},
      {{"--click", "wood"}, ClickVoice::Wood},
      {{"--render=t.wav", "--rhythm=4", "--bars=1", "--click=wood"}, ClickVoice::Wood},
      {{"--render=t.wav", "--click=beep", "--rhythm=4", "--seconds=2"}, ClickVoice::Beep},
  };
  // The label is only the last argument, enough to find the case in the table.
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse(c.arguments);
    ASSERT_TRUE(parsed.options) << c.arguments.back() << ": " << parsed.error;
    EXPECT_EQ(parsed.options->clickVoice, c.voice) << c.arguments.back();
  }
}

// The short forms may stand apart or be joined in one argument, as in "-hV". Asking for both sets
// both; neither cancels the other.
TEST(HostOptions, HelpAndVersionAreFlags) {
  for (const auto& arguments :
       {std::vector<std::string_view>{"--version", "--help"},
        std::vector<std::string_view>{"-V", "-h"}, std::vector<std::string_view>{"-hV"}}) {
    const ParsedOptions parsed = parse(arguments);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->help);
    EXPECT_TRUE(parsed.options->version);
  }
  // A flag takes no value, not even one that sounds like consent.
  EXPECT_FALSE(parse({"--help=yes"}).options);
}

// "--name value" must give the same result as "--name=value", also for a value with a colon of its
// own.
TEST(HostOptions, AValueMayFollowAsTheNextArgument) {
  const ParsedOptions parsed =
      parse({"--audio", "wav:take.wav", "--trace", "run.trace", "--display", "pages80"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->audio, AudioChoice::Wav);
  EXPECT_EQ(parsed.options->wavPath, "take.wav");
  EXPECT_EQ(parsed.options->tracePath, "run.trace");
  EXPECT_EQ(parsed.options->display, AdapterKind::Pages80);
}

// Only the first colon separates the system from the device: "alsa:hw:0,0" gives the device
// "hw:0,0" and "jack:system:playback_1" gives "system:playback_1". Without a colon the device
// stays empty.
TEST(HostOptions, SoundSystemsAndDevicesAreRead) {
  struct Case {
    std::string_view argument;
    AudioChoice audio;
    std::string_view device;
  };
  const Case cases[] = {
      {"--audio=pulse", AudioChoice::Pulse, ""},
      {"--audio=pulse:bench.monitor", AudioChoice::Pulse, "bench.monitor"},
      {"--audio=alsa:hw:0,0", AudioChoice::Alsa, "hw:0,0"},
      {"--audio=jack", AudioChoice::Jack, ""},
      {"--audio=jack:system:playback_1", AudioChoice::Jack, "system:playback_1"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse({c.argument});
    ASSERT_TRUE(parsed.options) << c.argument << ": " << parsed.error;
    EXPECT_EQ(parsed.options->audio, c.audio) << c.argument;
    EXPECT_EQ(parsed.options->audioDevice, c.device) << c.argument;
  }
  const ParsedOptions volume = parse({"--volume=40", "--list-devices"});
  ASSERT_TRUE(volume.options) << volume.error;
  EXPECT_EQ(volume.options->volumePercent, 40);
  EXPECT_TRUE(volume.options->listDevices);
}

// The video letter is stored in lower case, while rhythm and tempo are kept as the text that was
// typed. A rhythm may begin with a minus sign, so the argument after --rhythm is its value even
// when it looks like an option.
TEST(HostOptions, AnswersAndRenderOptionsAreRead) {
  const ParsedOptions live =
      parse({"--video=C", "--rhythm=-4 4 6", "--tempo=90", "--accents=no", "--start"});
  ASSERT_TRUE(live.options) << live.error;
  EXPECT_EQ(live.options->videoAnswer, 'c');
  EXPECT_EQ(live.options->rhythmAnswer, "-4 4 6");
  EXPECT_EQ(live.options->tempoAnswer, "90");
  EXPECT_EQ(live.options->accentsAnswer, false);
  EXPECT_TRUE(live.options->startRun);

  const ParsedOptions render = parse(
      {"--render=track.wav", "--rhythm", "-4 4 6", "--bars=64", "--at=9:5>", "--at", "3:{Home}"});
  ASSERT_TRUE(render.options) << render.error;
  EXPECT_EQ(render.options->renderPath, "track.wav");
  EXPECT_EQ(render.options->renderBars, 64);
  // A track has one measure of length: with --bars given, the seconds stay unset.
  EXPECT_FALSE(render.options->renderSeconds);
  // Unlike the other options, --at may be repeated. The entries keep the order of the command
  // line, here bar 9 before bar 3, and are not sorted by bar.
  ASSERT_EQ(render.options->keysAtBars.size(), 2u);
  EXPECT_EQ(render.options->keysAtBars[0].bar, 9);
  EXPECT_EQ(render.options->keysAtBars[0].keys, "5>");
  EXPECT_EQ(render.options->keysAtBars[1].bar, 3);
  EXPECT_EQ(render.options->keysAtBars[1].keys, "{Home}");
  // --audio=auto passes beside --render because it is the default; --audio=none in the same place
  // is refused further down.
  const ParsedOptions seconds =
      parse({"--render=t.wav", "--rhythm=4", "--seconds=2.5", "--audio=auto"});
  ASSERT_TRUE(seconds.options) << seconds.error;
  EXPECT_EQ(seconds.options->renderSeconds, 2.5);
}

// Each value here is the last one accepted. Its neighbour just outside, such as 100001 bars, a
// volume of 101 or a count-in of 5, is among the bad arguments below.
TEST(HostOptions, ValuesAtTheLimitsAreTaken) {
  // At the default 48000 Hz a track may have 2^31 - 19 frames, which last 44739.24 seconds. 44739
  // therefore fits, and 44739.25 does not.
  const ParsedOptions longest =
      parse({"--render=t.wav", "--rhythm=4", "--seconds=44739", "--at=100000:S", "--volume=0"});
  ASSERT_TRUE(longest.options) << longest.error;
  EXPECT_EQ(longest.options->renderSeconds, 44739.0);
  EXPECT_EQ(longest.options->keysAtBars.at(0).bar, 100000);
  EXPECT_EQ(longest.options->volumePercent, 0);
  const ParsedOptions most = parse({"--render=t.wav", "--rhythm=4", "--bars=100000", "--at=1:S"});
  ASSERT_TRUE(most.options) << most.error;
  EXPECT_EQ(most.options->renderBars, 100000);
  // A thousandth of a second is still 48 frames at the default rate.
  const ParsedOptions shortest =
      parse({"--render=t.wav", "--rhythm=4", "--seconds=0.001", "--volume=100"});
  ASSERT_TRUE(shortest.options) << shortest.error;
  EXPECT_EQ(shortest.options->renderSeconds, 0.001);
  // A count-in of up to four bars, live and in a track.
  for (const auto& [arguments, bars] : std::vector<std::pair<std::vector<std::string_view>, int>>{
           {{"--count-in=4", "--start"}, 4},
           {{"--count-in", "1"}, 1},
           {{"--render=t.wav", "--rhythm=4", "--bars=1", "--count-in=4"}, 4},
           {{"--render=t.wav", "--rhythm=4", "--bars=1", "--count-in=0"}, 0}}) {
    // A count-in of 0 is valid though it asks for nothing, since 0 lies in the range from 0 to 4.
    const ParsedOptions counted = parse(arguments);
    ASSERT_TRUE(counted.options) << counted.error;
    EXPECT_EQ(counted.options->countInBars, bars);
  }
}

// The longest track is a number of frames: as many seconds as they last at the rate, which
// may be given before or after --seconds.
TEST(HostOptions, TheRateSetsTheFileAndTheLongestTrack) {
  struct Case {
    std::vector<std::string_view> arguments;
    unsigned rate;
  };
  // With --seconds first, 97391 is over the limit of the default rate and fits only at the 22050
  // Hz that follows. The length can thus be judged only when all arguments have been read.
  const Case taken[] = {
      {{"--render=t.wav", "--rhythm=4", "--bars=1"}, 48000},
      {{"--render=t.flac", "--rhythm=4", "--bars=1", "--rate=22050"}, 22050},
      {{"--render=t.wav", "--rhythm=4", "--bars=1", "--rate", "192000"}, 192000},
      {{"--audio=wav:live.wav", "--rate=44100"}, 44100},
      {{"--audio=wav:live.flac", "--rate=96000", "--start"}, 96000},
      {{"--rate=48000"}, 48000},  // the default goes with any output
      {{"--rate=48000", "--audio=pulse"}, 48000},
      // 2^31 - 19 frames: 97391.5 s at 22050 Hz, 11184.8 s at 192000 Hz.
      {{"--render=t.wav", "--rhythm=4", "--rate=22050", "--seconds=97391"}, 22050},
      {{"--render=t.wav", "--rhythm=4", "--seconds=97391", "--rate=22050"}, 22050},
      {{"--render=t.wav", "--rhythm=4", "--seconds=11184.8", "--rate=192000"}, 192000},
  };
  for (const Case& c : taken) {
    const ParsedOptions parsed = parse(c.arguments);
    ASSERT_TRUE(parsed.options) << c.arguments.back() << ": " << parsed.error;
    EXPECT_EQ(parsed.options->sampleRate, c.rate) << c.arguments.back();
  }
}

// Ties the defaults listed in the option table to those the parser starts from. If one is changed
// without the other, the comparison with the empty command line fails.
TEST(HostOptions, ADefaultGivenAsAValueChangesNothing) {
  const ParsedOptions none = parse({});
  ASSERT_TRUE(none.options);
  int defaults = 0;
  for (const OptionRule& rule : optionTable()) {
    // An empty default marks an option that has none, such as --trace, so there is nothing to give
    // back to the parser.
    if (rule.defaultValue.empty()) continue;
    ++defaults;
    const std::string argument =
        "--" + std::string(rule.name) + "=" + std::string(rule.defaultValue);
    const ParsedOptions given = parse({argument});
    ASSERT_TRUE(given.options) << argument << ": " << given.error;
    // Compares the options as a whole, so any field that a spelled-out default alters is caught,
    // not just the option's own.
    EXPECT_TRUE(*given.options == *none.options) << argument;
    // A default is what the render mode has anyway, whatever mode the option belongs to.
    const ParsedOptions rendering = parse({"--render=t.wav", "--rhythm=4", "--bars=1", argument});
    EXPECT_TRUE(rendering.options) << argument << ": " << rendering.error;
  }
  // Guards the loop itself: a table that lost its defaults would otherwise pass without checking
  // anything. An option that gains a default needs this count and the list raised with it.
  EXPECT_EQ(defaults, 6)
      << "--audio, --volume, --click, --display, --count-in and --rate have defaults";
}

// The lines are compared in full, so a changed wording, a second message or a line end fails the
// test. Each one quotes the argument or value at fault, or names the options that do not go
// together.
TEST(HostOptions, BadArgumentsGiveOneLineNamingThem) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string line;
  };
  // Some cases fix which complaint wins when several are possible. --render with --bars alone
  // reports the missing rhythm; a repeated --rate is reported as given twice and not as lacking a
  // file; an unknown option is reported although --help follows it. Repeating an option is refused
  // even with the same value, as with --display=single. The limits in seconds are rounded down: at
  // 96000 Hz the frames last 22369.6 seconds, so the line says 22369, which is 6 h 12 min.
  const Case cases[] = {
      {{"--colour"}, "rhythmate: unknown option '--colour'"},
      {{"rhythm.txt"}, "rhythmate: unknown option 'rhythm.txt'"},
      {{"-x"}, "rhythmate: unknown option '-x'"},
      {{"--audio"}, "rhythmate: --audio needs a value"},
      {{"--audio=alas"}, "rhythmate: bad value for --audio: 'alas'"},
      {{"--audio=none:x"}, "rhythmate: bad value for --audio: 'none:x'"},
      {{"--volume=101"}, "rhythmate: bad value for --volume: '101'"},
      {{"--volume=5%"}, "rhythmate: bad value for --volume: '5%'"},
      {{"--video=x"}, "rhythmate: bad value for --video: 'x'"},
      {{"--accents=maybe"}, "rhythmate: bad value for --accents: 'maybe'"},
      {{"--bars=3"}, "rhythmate: --bars needs --render"},
      {{"--render=a.wav", "--bars=3"}, "rhythmate: --render needs --rhythm"},
      {{"--render=a.wav", "--rhythm=4"}, "rhythmate: --render needs either --bars or --seconds"},
      {{"--render=a.wav", "--rhythm=4", "--bars=0"}, "rhythmate: bad value for --bars: '0'"},
      {{"--render=a.wav", "--rhythm=4", "--seconds=-1"},
       "rhythmate: bad value for --seconds: '-1'"},
      // A track is as long as a WAV file's 32-bit sizes let it be: just over 44739 s.
      {{"--render=a.wav", "--rhythm=4", "--seconds=86401"},
       "rhythmate: bad value for --seconds: a WAV file holds at most 44739 seconds (12 h 25 min)"},
      {{"--render=a.wav", "--rhythm=4", "--seconds=44739.25"},
       "rhythmate: bad value for --seconds: a WAV file holds at most 44739 seconds (12 h 25 min)"},
      {{"--render=a.wav", "--rhythm=4", "--seconds=inf"},
       "rhythmate: bad value for --seconds: 'inf'"},
      {{"--render=a.wav", "--rhythm=4", "--seconds=1e999"},
       "rhythmate: bad value for --seconds: '1e999'"},
      {{"--render=a.wav", "--rhythm=4", "--bars=100001"},
       "rhythmate: bad value for --bars: '100001'"},
      {{"--render=a.wav", "--rhythm=4", "--bars=2", "--at=100001:S"},
       "rhythmate: bad value for --at: '100001:S'"},
      {{"--render=a.wav", "--rhythm=4", "--bars=2", "--at=0:S"},
       "rhythmate: bad value for --at: '0:S'"},
      {{"--volume=-1"}, "rhythmate: bad value for --volume: '-1'"},
      {{"--count-in=5"}, "rhythmate: bad value for --count-in: '5'"},
      {{"--count-in=-1"}, "rhythmate: bad value for --count-in: '-1'"},
      {{"--count-in=1.5"}, "rhythmate: bad value for --count-in: '1.5'"},
      {{"--count-in=two"}, "rhythmate: bad value for --count-in: 'two'"},
      {{"--count-in="}, "rhythmate: bad value for --count-in: ''"},
      {{"--count-in"}, "rhythmate: --count-in needs a value"},
      {{"--count-in=1", "--count-in=2"}, "rhythmate: --count-in given twice"},
      {{"--render=a.wav", "--rhythm=4", "--bars=2", "--at=x:S"},
       "rhythmate: bad value for --at: 'x:S'"},
      {{"--audio=wav:"}, "rhythmate: bad value for --audio: 'wav:'"},
      {{"--audio=wav:dir/"}, "rhythmate: bad value for --audio: 'wav:dir/'"},
      {{"--display=cga"}, "rhythmate: bad value for --display: 'cga'"},
      {{"--click=drum"}, "rhythmate: bad value for --click: 'drum'"},
      {{"--click=Wood"}, "rhythmate: bad value for --click: 'Wood'"},
      {{"--click="}, "rhythmate: bad value for --click: ''"},
      {{"--click"}, "rhythmate: --click needs a value"},
      {{"--click=wood", "--click=beep"}, "rhythmate: --click given twice"},
      {{"--display=Pages40"}, "rhythmate: bad value for --display: 'Pages40'"},
      {{"--trace="}, "rhythmate: bad value for --trace: ''"},
      {{"--audio=none", "--audio=auto"}, "rhythmate: --audio given twice"},
      {{"--display=single", "--display=single"}, "rhythmate: --display given twice"},
      {{"--trace=a", "--trace=b"}, "rhythmate: --trace given twice"},
      {{"--audio=wav:x", "--trace=x"},
       "rhythmate: the trace and the WAV file must be different files"},
      {{"--rate=22049"}, "rhythmate: bad value for --rate: '22049'"},
      {{"--rate=192001"}, "rhythmate: bad value for --rate: '192001'"},
      {{"--rate=44.1k"}, "rhythmate: bad value for --rate: '44.1k'"},
      {{"--rate=44100.0"}, "rhythmate: bad value for --rate: '44100.0'"},
      {{"--rate="}, "rhythmate: bad value for --rate: ''"},
      {{"--rate=44100", "--rate=44100"}, "rhythmate: --rate given twice"},
      // A device plays at its own rate; the rate is a file's.
      {{"--rate=44100"}, "rhythmate: --rate needs --render or --audio=wav:PATH"},
      {{"--rate=96000", "--audio=pulse:sink"},
       "rhythmate: --rate needs --render or --audio=wav:PATH"},
      {{"--audio=jack", "--rate=96000"}, "rhythmate: --rate needs --render or --audio=wav:PATH"},
      {{"--audio=none", "--rate=22050"}, "rhythmate: --rate needs --render or --audio=wav:PATH"},
      {{"--render=a.wav", "--rhythm=4", "--rate=192000", "--seconds=11185"},
       "rhythmate: bad value for --seconds: a WAV file holds at most 11184 seconds (3 h 6 min)"},
      {{"--render=a.flac", "--rhythm=4", "--seconds=44739", "--rate=96000"},
       "rhythmate: bad value for --seconds: a WAV file holds at most 22369 seconds (6 h 12 min)"},
      {{"--render=a.wav", "--rhythm=4", "--rate=22050", "--seconds=97392"},
       "rhythmate: bad value for --seconds: a WAV file holds at most 97391 seconds (27 h 3 min)"},
      {{"--audio=none", "--bogus", "--help"}, "rhythmate: unknown option '--bogus'"},
      // A track is written on the virtual clock: nothing plays live.
      {{"--render=a.wav", "--rhythm=4", "--bars=1", "--trace=t"},
       "rhythmate: --trace cannot be used with --render"},
      {{"--render=a.wav", "--rhythm=4", "--bars=1", "--audio=none"},
       "rhythmate: --audio cannot be used with --render"},
      {{"--render=a.wav", "--rhythm=4", "--bars=1", "--audio=wav:a.wav"},
       "rhythmate: --audio cannot be used with --render"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse(c.arguments);
    // Expectations and not assertions, so that one wrong line does not hide the cases after it.
    EXPECT_FALSE(parsed.options) << c.line;
    EXPECT_EQ(parsed.error, c.line);
  }
}

// refuse writes the line as it stands, adds the line end and returns the exit status, so a caller
// can refuse and leave in one step. The message must already begin with the program's name.
TEST(HostOptions, ARefusalIsItsLineAndThePointerToHelpOnlyFromTheParser) {
  std::ostringstream parser;
  EXPECT_EQ(refuse(parser, "rhythmate: unknown option '-x'", RefusedBy::Parser), kExitUsage);
  EXPECT_EQ(parser.str(),
            "rhythmate: unknown option '-x'\nTry 'rhythmate --help' for more information.\n");
  std::ostringstream later;
  // A value that parsed but fails a later check gets no pointer to the help: its line already says
  // what to give.
  EXPECT_EQ(refuse(later, "rhythmate: --tempo: '96.5' reads as 96; give a whole number",
                   RefusedBy::LaterCheck),
            kExitUsage);
  EXPECT_EQ(later.str(), "rhythmate: --tempo: '96.5' reads as 96; give a whole number\n");
  EXPECT_EQ(kExitUsage, 2);
}

TEST(HostOptions, ControlCharactersNeverReachTheErrorLine) {
  // Escape and bell each become one question mark, while the printable rest of the sequence,
  // "[2J", is kept. On a terminal the untouched argument would clear the screen.
  const ParsedOptions parsed = parse({"--x\033[2J\x07"});
  ASSERT_FALSE(parsed.options);
  EXPECT_EQ(parsed.error, "rhythmate: unknown option '--x?[2J?'");
  // C1 controls (as UTF-8 or as bytes) and what is not UTF-8 are marked as well, one mark
  // per character or stray byte; other characters stay as they are.
  const std::pair<std::string_view, std::string_view> echoes[] = {
      {"--x\xc2\x85y", "--x?y"},  // NEL, which some terminals take as a line end
      {"--x\xc2\x9b"
       "2J",
       "--x?2J"},  // CSI
      {"--x\x9b"
       "2J",
       "--x?2J"},                     // a lone byte that is CSI in an 8-bit terminal
      {"--x\xc1\xb1", "--x??"},       // an overlong 'q'
      {"--x\xed\xa0\x80", "--x???"},  // a surrogate
      {"--tr\xc3\xa9s\xe2\x82\xac", "--tr\xc3\xa9s\xe2\x82\xac"},  // é and €
  };
  for (const auto& [argument, shown] : echoes) {
    EXPECT_EQ(parse({argument}).error, "rhythmate: unknown option '" + std::string(shown) + "'");
  }
  // A path with control characters is refused, not used.
  const ParsedOptions path = parse({"--trace=a\nb"});
  // The line end is valid in a file name on many systems, yet the path is refused, and the echo
  // marks it so that the error stays on one line.
  ASSERT_FALSE(path.options);
  EXPECT_EQ(path.error, "rhythmate: bad value for --trace: 'a?b'");
}

TEST(HostOptions, AVeryLongArgumentIsCutShortInTheErrorLine) {
  // 202 bytes in all. The echo keeps the first 60, the two dashes and 58 letters, and adds three
  // dots.
  const std::string argument = "--" + std::string(200, 'x');
  const ParsedOptions parsed = parse({argument});
  ASSERT_FALSE(parsed.options);
  EXPECT_EQ(parsed.error, "rhythmate: unknown option '--" + std::string(58, 'x') + "...'");
  // Cut between characters: an é that would end past the cut is left out whole.
  const std::string accented = "--" + std::string(57, 'x') + "\xc3\xa9z";
  // The limit counts bytes: 59 come before the é, whose two bytes would end at 61, so the cut
  // falls back to 59 and leaves no half character behind.
  EXPECT_EQ(parse({accented}).error,
            "rhythmate: unknown option '--" + std::string(57, 'x') + "...'");
}

// Without the skip, "rhythmate" would be refused as an unknown option. The array has no null
// pointer at its end, so the parser has to go by the count.
TEST(HostOptions, ArgvSkipsTheProgramName) {
  const char* argv[] = {"rhythmate", "--audio=none", "--display=pages80"};
  const ParsedOptions parsed = parseHostOptions(3, argv);
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->audio, AudioChoice::None);
  EXPECT_EQ(parsed.options->display, AdapterKind::Pages80);
}

// An option added to the program needs its form added to this list, spelled as the usage text
// shows it.
TEST(HostOptions, UsageNamesEveryOptionAndVersionNamesTheRelease) {
  const std::string usage = usageText();
  // rfind with position 0 looks only at the start, so this means "begins with".
  EXPECT_EQ(usage.rfind("Usage: rhythmate ", 0), 0u);
  for (const char* option :
       {"--audio=auto|pulse|alsa|jack[:DEVICE]|none|wav:PATH", "--display=pages40|pages80|single",
        "--click=speaker|beep|wood", "--trace=PATH", "--volume=PERCENT", "--list-devices",
        "--video=c|b|m|h", "--rhythm=TEXT", "--tempo=NUMBER", "--accents=yes|no", "--start",
        "--count-in=BARS", "--rate=HZ", "--render=PATH", "--bars=N", "--seconds=S", "--at=BAR:KEYS",
        "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Also needed by the loop below, which measures a line only when it finds its line end; text
  // after the last one would go unmeasured.
  EXPECT_EQ(usage.back(), '\n');
  // Every line fits a terminal of 80 columns without wrapping.
  std::size_t from = 0;
  // The width is counted in bytes, which equals columns as long as the usage text is plain ASCII.
  // A limit of 79 leaves the last column free.
  for (std::size_t end; (end = usage.find('\n', from)) != std::string::npos; from = end + 1) {
    EXPECT_LE(end - from, 79u) << usage.substr(from, end - from);
  }
  EXPECT_EQ(tryHelpText(), "Try 'rhythmate --help' for more information.\n");
  EXPECT_EQ(versionText().rfind("rhythmate ", 0), 0u);
  EXPECT_NE(versionText().find(RHYTHMATE_VERSION_TEXT), std::string::npos);
  EXPECT_NE(versionText().find(RHYTHMATE_RELEASE_DATE), std::string::npos);
  // The version text carries no line end, unlike the usage and the pointer to the help, which
  // bring their own.
  EXPECT_EQ(versionText().find('\n'), std::string::npos);
}

}  // namespace
}  // namespace rhythmate::host
