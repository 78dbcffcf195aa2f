// Rendering a practice track through the whole program on the virtual clock: the clicks of
// the written WAV file at their exact frames at every rate, the --at keys acting at their
// bars, and a FLAC track holding the WAV track's samples.
#include "host/render/track_render.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/answer_check.h"
#include "frame/program.h"
#include "host/host_options.h"
#include "host/render/answer_keys.h"
#include "host/render/track_plan.h"
#include "host/sound/voice_sounds.h"
#include "host/sound/wav_format.h"
#include "platform/pc.h"

namespace rhythmate::host {
namespace {

constexpr std::int64_t kRate = 48000;

struct Rendered {
  unsigned rate = 0;
  int status = -1;
  std::string message;
  bool written = false;
  std::vector<std::int16_t> samples;
};

// The program as the command line runs it for a track.
std::string wholeProgram(HostPorts& ports, AnsweringKeys& keys, const ProgramSettings& settings) {
  Pc pc(ports, AdapterKind::Pages40);
  keys.setTaken([&pc] { return pc.keyboard().waiting() == 0; });
  const ProgramResult result = runProgram(pc, settings);
  return result.exitStatus == 0 ? "" : "program failed: " + result.errorLine;
}

class TrackRender : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rhythmate-track-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir / "track.wav";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Renders with these options (--render is added) as the command line does.
  // skipSilence false: every frame is rendered, silence too.
  Rendered render(std::vector<std::string> arguments, bool skipSilence = true) {
    std::filesystem::remove(path);
    arguments.push_back("--render=" + path.string());
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const ParsedOptions parsed = parseHostOptions(views);
    EXPECT_TRUE(parsed.options) << parsed.error;
    Rendered out;
    if (!parsed.options) return out;
    const HostOptions& options = *parsed.options;
    std::string problem;
    const auto answers = dialogAnswers(options, problem);
    EXPECT_TRUE(answers) << problem;
    auto plan = planTrack(options, problem);
    EXPECT_TRUE(plan) << problem;
    if (!answers || !plan) return out;
    TrackRequest request;
    request.path = path.string();
    request.sampleRate = options.sampleRate;
    request.answers = answers->keys;
    request.plan = std::move(*plan);
    request.beatCount = checkRhythmAnswer(answers->rhythmCodes).beatCount;
    request.bars = options.renderBars;
    request.seconds = options.renderSeconds;
    request.volume = options.volumePercent / 100.0;
    request.countInBars = options.countInBars;
    request.voice = options.clickVoice;
    request.skipSilence = skipSilence;
    const ProgramSettings settings{.countInBars = options.countInBars};
    const TrackResult result =
        renderTrack(request, [&settings](HostPorts& ports, AnsweringKeys& keys) {
          return wholeProgram(ports, keys, settings);
        });
    out.status = result.exitStatus;
    out.message = result.message;
    out.rate = options.sampleRate;
    out.written = std::filesystem::exists(path);
    if (out.written)
      out.samples = path.extension() == ".flac" ? readFlac(out.rate) : readWav(out.rate);
    // Nothing but the track is ever left in its directory.
    const auto entries = std::distance(std::filesystem::directory_iterator(dir), {});
    EXPECT_EQ(entries, out.written ? 1 : 0);
    return out;
  }

  std::vector<std::int16_t> readWav(unsigned rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GE(bytes.size(), 44u);
    auto u32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), rate);                   // frames per second
    EXPECT_EQ(u32(28), 2 * rate);               // bytes per second
    EXPECT_EQ(u32(32) & 0xFFFFFFu, 0x100002u);  // 2 bytes per frame, 16 bits
    EXPECT_EQ(u32(20) & 0xFFFFu, 1u);           // PCM
    EXPECT_EQ(u32(40), bytes.size() - 44);      // the data chunk is the rest of the file
    EXPECT_EQ(u32(4), bytes.size() - 8);
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                             static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
    }
    return samples;
  }

  // The samples of a FLAC track, decoded by libsndfile.
  std::vector<std::int16_t> readFlac(unsigned rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return {};
    EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, static_cast<int>(rate));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
    EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
  }

  std::filesystem::path dir;
  std::filesystem::path path;
};

// Frames where a tone begins: a sample that sounds after silence.
std::vector<std::int64_t> toneOnsets(const std::vector<std::int16_t>& samples) {
  std::vector<std::int64_t> onsets;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0 && (i == 0 || samples[i - 1] == 0)) {
      onsets.push_back(static_cast<std::int64_t>(i));
    }
  }
  return onsets;
}

// The frame nearest a moment counted in 1/64 notes at a constant tempo.
std::int64_t frameOf(std::int64_t sixtyFourths, int tempo, std::int64_t rate = kRate) {
  // A 1/64 note lasts 60 / tempo / 16 s; the nearest frame, halves up.
  const std::int64_t numerator = sixtyFourths * rate * 60;
  const std::int64_t denominator = std::int64_t{tempo} * 16;
  return (2 * numerator + denominator) / (2 * denominator);
}

TEST_F(TrackRender, EveryToneOfAHundredBarsBeginsOnItsExactFrame) {
  const Rendered track = render({"--rhythm=1 2 3 4 33", "--tempo=255", "--bars=100"});
  ASSERT_EQ(track.status, 0) << track.message;
  // Beat 1 is accented: four tones of a 1/64 note; every other beat one tone. The beats
  // follow at 1, 2, 3, 4 and 33 sixteenths, the bar being 43.
  const int intervals[] = {1, 2, 3, 4, 33};
  std::vector<std::int64_t> expected;
  std::int64_t sixteenths = 0;
  for (int bar = 0; bar < 100; ++bar) {
    for (int beat = 0; beat < 5; ++beat) {
      for (int tone = 0; tone < (beat == 0 ? 4 : 1); ++tone) {
        expected.push_back(frameOf(4 * sixteenths + tone, 255));
      }
      sixteenths += intervals[beat];
    }
  }
  EXPECT_EQ(toneOnsets(track.samples), expected);
  EXPECT_EQ(static_cast<std::int64_t>(track.samples.size()), frameOf(4 * sixteenths, 255));
}

// Beat onsets when every beat sounds one tone (no accents), with the tempo of each beat.
void expectBeatsAtTempi(const std::vector<std::int16_t>& samples, const std::vector<int>& tempi,
                        int sixteenthsPerBeat, std::int64_t rate = kRate) {
  std::vector<std::int64_t> expected;
  long double seconds = 0;
  for (int tempo : tempi) {
    expected.push_back(std::llround(seconds * rate));
    seconds += 15.0L * sixteenthsPerBeat / tempo;
  }
  EXPECT_EQ(toneOnsets(samples), expected);
  EXPECT_EQ(static_cast<std::int64_t>(samples.size()), std::llround(seconds * rate));
}

// The exact start of every tone of "1 2 3 4 33" at tempo 255 (the accented downbeat four
// tones of a 1/64 note, every other beat one), as the nearest frame at the rate.
std::vector<std::int64_t> gridOfFiveBeats(int bars, std::int64_t rate, std::int64_t* trackFrames) {
  const int intervals[] = {1, 2, 3, 4, 33};
  std::vector<std::int64_t> expected;
  std::int64_t sixteenths = 0;
  for (int bar = 0; bar < bars; ++bar) {
    for (int beat = 0; beat < 5; ++beat) {
      for (int tone = 0; tone < (beat == 0 ? 4 : 1); ++tone) {
        expected.push_back(frameOf(4 * sixteenths + tone, 255, rate));
      }
      sixteenths += intervals[beat];
    }
  }
  *trackFrames = frameOf(4 * sixteenths, 255, rate);
  return expected;
}

// The rates a track may have, the least and the most among them; 1/64 at tempo 255 is a
// fraction of a frame at each.
class TrackRenderAtRate : public TrackRender, public ::testing::WithParamInterface<unsigned> {};

TEST_P(TrackRenderAtRate, EveryToneBeginsOnTheFrameNearestItsExactStart) {
  const unsigned rate = GetParam();
  const Rendered track =
      render({"--rhythm=1 2 3 4 33", "--tempo=255", "--bars=30", "--rate=" + std::to_string(rate)});
  ASSERT_EQ(track.status, 0) << track.message;
  std::int64_t frames = 0;
  EXPECT_EQ(toneOnsets(track.samples), gridOfFiveBeats(30, rate, &frames));
  EXPECT_EQ(static_cast<std::int64_t>(track.samples.size()), frames);
}

TEST_P(TrackRenderAtRate, AnAccelerandoKeepsEveryBeatOnItsFrame) {
  const unsigned rate = GetParam();
  const Rendered track = render({"--rhythm=4 4 4 4", "--tempo=120", "--accents=no", "--bars=3",
                                 "--at=1:5>", "--rate=" + std::to_string(rate)});
  ASSERT_EQ(track.status, 0) << track.message;
  std::vector<int> tempi;
  for (int beat = 0; beat < 12; ++beat) tempi.push_back(120 + 5 * beat);
  expectBeatsAtTempi(track.samples, tempi, 4, rate);
}

TEST_P(TrackRenderAtRate, SecondsGiveThatManyFramesAtTheRate) {
  const unsigned rate = GetParam();
  const Rendered track =
      render({"--rhythm=-4 4 6", "--tempo=90", "--seconds=2.5", "--rate=" + std::to_string(rate)});
  ASSERT_EQ(track.status, 0) << track.message;
  EXPECT_EQ(track.samples.size(), std::size_t{rate} * 5 / 2);
  EXPECT_EQ(toneOnsets(track.samples).front(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, TrackRenderAtRate,
                         ::testing::Values(22050u, 44100u, 96000u, 192000u));

// A FLAC track is the WAV track's samples, losslessly: its end cut at the same frame, by bars
// (found after the frame has been rendered) or by seconds.
TEST_F(TrackRender, AFlacTrackHoldsTheWavTracksSamples) {
  const std::vector<std::vector<std::string>> cases = {
      {"--rhythm=-4 4 6", "--tempo=90", "--bars=6", "--at=2:5>", "--at=5:{Home}"},
      {"--rhythm=-4 4 6", "--tempo=90", "--bars=6", "--at=4:{Space}", "--rate=44100"},
      {"--rhythm=1 2 3 4 33", "--tempo=255", "--seconds=7.3", "--rate=22050", "--volume=70"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    path = dir / "track.wav";
    const Rendered wav = render(arguments);
    std::filesystem::remove(path);
    path = dir / "track.flac";
    const Rendered flac = render(arguments);
    std::filesystem::remove(path);
    ASSERT_EQ(wav.status, 0) << wav.message;
    ASSERT_EQ(flac.status, 0) << flac.message;
    ASSERT_GT(wav.samples.size(), std::size_t{wav.rate});
    EXPECT_EQ(flac.samples.size(), wav.samples.size());
    EXPECT_TRUE(flac.samples == wav.samples);
  }
}

TEST_F(TrackRender, AnAccelerandoFromTheFirstBarRaisesTheTempoFromTheSecondBeat) {
  const Rendered track =
      render({"--rhythm=4 4 4 4", "--tempo=120", "--accents=no", "--bars=3", "--at=1:5>"});
  ASSERT_EQ(track.status, 0) << track.message;
  std::vector<int> tempi;
  for (int beat = 0; beat < 12; ++beat) tempi.push_back(120 + 5 * beat);
  expectBeatsAtTempi(track.samples, tempi, 4);
}

TEST_F(TrackRender, HomeAtBarThreeDoublesTheTempoFromThatBar) {
  const Rendered track =
      render({"--rhythm=4 4 4 4", "--tempo=100", "--accents=no", "--bars=4", "--at=3:{Home}"});
  ASSERT_EQ(track.status, 0) << track.message;
  std::vector<int> tempi(8, 100);
  tempi.insert(tempi.end(), 8, 200);
  expectBeatsAtTempi(track.samples, tempi, 4);
}

TEST_F(TrackRender, SoundOffFromBarTwoKeepsTheGrid) {
  const Rendered plain = render({"--rhythm=-4 4 6", "--tempo=120", "--bars=4"});
  const Rendered silenced = render({"--rhythm=-4 4 6", "--tempo=120", "--bars=4", "--at=2:S"});
  ASSERT_EQ(plain.status, 0) << plain.message;
  ASSERT_EQ(silenced.status, 0) << silenced.message;
  const std::size_t bar = 14 * 15 * kRate / 120;  // 14 sixteenths at 120
  ASSERT_EQ(plain.samples.size(), 4 * bar);
  ASSERT_EQ(silenced.samples.size(), plain.samples.size());
  EXPECT_TRUE(
      std::equal(plain.samples.begin(), plain.samples.begin() + bar, silenced.samples.begin()));
  EXPECT_EQ(toneOnsets(silenced.samples).back(), frameOf(4 * 8, 120));  // beat 3 of bar 1
  EXPECT_TRUE(std::all_of(silenced.samples.begin() + bar, silenced.samples.end(),
                          [](std::int16_t s) { return s == 0; }));
}

TEST_F(TrackRender, TheVolumeScalesEverySampleAndKeepsTheGrid) {
  const Rendered full = render({"--rhythm=-4 4 6", "--tempo=120", "--bars=2"});
  const Rendered half = render({"--rhythm=-4 4 6", "--tempo=120", "--bars=2", "--volume=50"});
  ASSERT_EQ(full.status, 0) << full.message;
  ASSERT_EQ(half.status, 0) << half.message;
  ASSERT_EQ(half.samples.size(), full.samples.size());
  EXPECT_EQ(toneOnsets(half.samples), toneOnsets(full.samples));
  int largestFull = 0, largestMiss = 0;
  for (std::size_t i = 0; i < full.samples.size(); ++i) {
    largestFull = std::max(largestFull, std::abs(int{full.samples[i]}));
    largestMiss = std::max(largestMiss, std::abs(2 * int{half.samples[i]} - full.samples[i]));
  }
  EXPECT_GT(largestFull, 1000);
  EXPECT_LE(largestMiss, 2);  // half the level, to the rounding of a sample
}

// In another voice the track is the voice's sound on the very frame of each beat, the accent
// for the accented ones, and silence everywhere else.
TEST_F(TrackRender, EachVoiceSoundsEveryBeatOnItsFrameWithItsAccent) {
  // Accents back to back on beats of one sixteenth, a plain beat, an accent, and a beat with
  // a further whole rest.
  const int intervals[] = {1, 1, 2, 3, 33};
  const bool accented[] = {true, true, false, true, false};
  const Rendered speaker = render({"--rhythm=-1 -1 2 -3 33", "--tempo=255", "--bars=3"});
  ASSERT_EQ(speaker.status, 0) << speaker.message;
  for (const ClickVoice voice : {ClickVoice::Beep, ClickVoice::Wood}) {
    SCOPED_TRACE(clickVoiceName(voice));
    const Rendered track = render({"--rhythm=-1 -1 2 -3 33", "--tempo=255", "--bars=3",
                                   "--click=" + std::string(clickVoiceName(voice))});
    ASSERT_EQ(track.status, 0) << track.message;
    ASSERT_EQ(track.samples.size(), speaker.samples.size());
    const VoiceSounds sounds = makeVoiceSounds(voice, kRate, 1.0);
    std::vector<std::int16_t> expected(track.samples.size(), 0);
    std::int64_t sixteenths = 0;
    for (int bar = 0; bar < 3; ++bar) {
      for (int beat = 0; beat < 5; ++beat) {
        const std::int64_t frame = frameOf(4 * sixteenths, 255);
        // The speaker's own tone begins there too.
        EXPECT_NE(speaker.samples.at(frame), 0);
        if (frame > 0) {
          EXPECT_EQ(speaker.samples.at(frame - 1), 0);
        }
        const std::vector<float>& sound = accented[beat] ? sounds.accent : sounds.plain;
        for (std::size_t j = 0; j < sound.size(); ++j) expected.at(frame + j) = pcmOf(sound[j]);
        sixteenths += intervals[beat];
      }
    }
    EXPECT_TRUE(track.samples == expected);
  }
}

std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Silence passed over, not rendered, leaves every byte of the track as it was: in each voice,
// at two rates, over accents, rests, a further whole rest, a tempo change and a finish.
TEST_F(TrackRender, SilencePassedOverGivesTheTrackOfEveryFrameRendered) {
  for (const ClickVoice voice : kClickVoices) {
    for (const char* rate : {"22050", "192000"}) {
      for (const char* name : {"track.wav", "track.flac"}) {
        SCOPED_TRACE(std::string(clickVoiceName(voice)) + " at " + rate + " Hz, " + name);
        path = dir / name;
        const std::vector<std::string> options = {"--rhythm=-1 -1 2 -3 33",
                                                  "--tempo=200",
                                                  "--bars=4",
                                                  "--at=2:>>",
                                                  "--at=4:{Space}",
                                                  "--rate=" + std::string(rate),
                                                  "--click=" + std::string(clickVoiceName(voice))};
        const Rendered everyFrame = render(options, false);
        ASSERT_EQ(everyFrame.status, 0) << everyFrame.message;
        const std::vector<char> expected = fileBytes(path);
        const Rendered passed = render(options, true);
        ASSERT_EQ(passed.status, 0) << passed.message;
        EXPECT_GT(std::count(passed.samples.begin(), passed.samples.end(), 0),
                  static_cast<std::ptrdiff_t>(passed.samples.size() / 2));
        EXPECT_TRUE(fileBytes(path) == expected);
        std::filesystem::remove(path);
      }
    }
  }
}

TEST_F(TrackRender, SpaceAtBarFourEndsAfterThatBarWithTheFinalDownbeat) {
  const Rendered plain = render({"--rhythm=4 4 4 4", "--tempo=120", "--bars=5"});
  ASSERT_EQ(plain.status, 0) << plain.message;
  const std::size_t bar = 16 * 15 * kRate / 120;
  for (const char* bars : {"--bars=4", "--bars=8"}) {
    SCOPED_TRACE(bars);
    const Rendered track = render({"--rhythm=4 4 4 4", "--tempo=120", bars, "--at=4:{Space}"});
    ASSERT_EQ(track.status, 0) << track.message;
    // Four whole bars, then the final downbeat of bar 5 and nothing after its click.
    ASSERT_GT(track.samples.size(), 4 * bar);
    ASSERT_LT(track.samples.size(), 4 * bar + bar / 4);
    EXPECT_TRUE(
        std::equal(track.samples.begin(), track.samples.begin() + 4 * bar, plain.samples.begin()));
    const std::vector<std::int64_t> onsets = toneOnsets(track.samples);
    const std::int64_t downbeat = static_cast<std::int64_t>(4 * bar);
    // The accented downbeat sounds its four tones, the last one cut as the run stops.
    ASSERT_GE(onsets.size(), 4u);
    EXPECT_EQ(onsets[onsets.size() - 4], downbeat);
    EXPECT_EQ(onsets.back(), frameOf(4 * 64 + 3, 120));
  }
}

TEST_F(TrackRender, SecondsGiveThatManyFramesFromTheFirstClick) {
  const Rendered track = render({"--rhythm=-4 4 6", "--tempo=90", "--seconds=2.5"});
  ASSERT_EQ(track.status, 0) << track.message;
  EXPECT_EQ(track.samples.size(), 120000u);
  EXPECT_EQ(toneOnsets(track.samples).front(), 0);
}

TEST_F(TrackRender, KeysAtABarTheTrackDoesNotReachLeaveNoFile) {
  // 4/4 at 120 is two seconds a bar: three seconds hold bars 1 and 2.
  const Rendered reached = render({"--rhythm=4 4 4 4", "--seconds=3", "--at=2:S"});
  EXPECT_EQ(reached.status, 0) << reached.message;
  const Rendered beyond = render({"--rhythm=4 4 4 4", "--seconds=3", "--at=3:S"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.message, "rhythmate: bad value for --at: bar 3 lies beyond the track of 2 bars");
  EXPECT_FALSE(beyond.written);
}

TEST_F(TrackRender, ACancelEndsTheTrackWhereTheSoundStops) {
  const Rendered track = render({"--rhythm=4 4 4 4", "--bars=8", "--at=2:{Space}{Space}{Space}"});
  ASSERT_EQ(track.status, 0) << track.message;
  const std::size_t bar = 16 * 15 * kRate / 120;
  // Bar 2's downbeat has begun; the run stops at once, within its click.
  EXPECT_GT(track.samples.size(), bar);
  EXPECT_LT(track.samples.size(), bar + bar / 16);
}

struct CountInTrack {
  const char* name;
  std::vector<std::string> keys;  // --at options, the same with and without the count-in
  int countIn;
};

class TrackWithCountIn : public TrackRender, public ::testing::WithParamInterface<CountInTrack> {};

TEST_P(TrackWithCountIn, BeginsWithTheCountInAndThenPlaysTheTrackWithoutIt) {
  const CountInTrack& c = GetParam();
  std::vector<std::string> arguments = {"--rhythm=-4 4 6", "--tempo=90", "--bars=4"};
  arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
  const Rendered plain = render(arguments);
  arguments.push_back("--count-in=" + std::to_string(c.countIn));
  const Rendered counted = render(arguments);
  ASSERT_EQ(plain.status, 0) << plain.message;
  ASSERT_EQ(counted.status, 0) << counted.message;

  // The count-in's bars: 14 sixteenths at 90 each, the downbeat accented (four tones), the
  // other beats one tone whatever the rhythm's accents; then the track as without them,
  // sample for sample, its --bars and --at bars counted from the first bar after them.
  const std::int64_t bar = frameOf(4 * 14, 90);
  const std::size_t countIn = static_cast<std::size_t>(c.countIn * bar);
  ASSERT_EQ(counted.samples.size(), plain.samples.size() + countIn);
  EXPECT_TRUE(
      std::equal(plain.samples.begin(), plain.samples.end(), counted.samples.begin() + countIn));
  std::vector<std::int64_t> expected;
  for (int b = 0; b < c.countIn; ++b) {
    for (int tone = 0; tone < 4; ++tone) expected.push_back(b * bar + frameOf(tone, 90));
    expected.push_back(b * bar + frameOf(4 * 4, 90));
    expected.push_back(b * bar + frameOf(4 * 8, 90));
  }
  const std::vector<std::int16_t> head(counted.samples.begin(),
                                       counted.samples.begin() + static_cast<long>(countIn));
  EXPECT_EQ(toneOnsets(head), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TrackWithCountIn,
    ::testing::Values(CountInTrack{"NoKeys", {}, 1}, CountInTrack{"FourBars", {}, 4},
                      // Bar 1's keys act from its downbeat, not from the count-in's.
                      CountInTrack{"AccelerandoFromBarOne", {"--at=1:5>"}, 2},
                      CountInTrack{"SoundOffInBarOne", {"--at=1:S"}, 1},
                      CountInTrack{"HomeAtBarThree", {"--at=3:{Home}"}, 2},
                      CountInTrack{"FinishInBarTwo", {"--at=2:{Space}"}, 1},
                      CountInTrack{"CancelInBarOne", {"--at=1:{Space}{Space}{Space}"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackRender, SecondsCountTheCountInAndBarsAfterItAreNotReached) {
  // 4/4 at 120 is two seconds a bar: three seconds hold the count-in and half of bar 1.
  const Rendered track = render({"--rhythm=4 4 4 4", "--seconds=3", "--count-in=1"});
  ASSERT_EQ(track.status, 0) << track.message;
  EXPECT_EQ(track.samples.size(), 3u * kRate);
  EXPECT_EQ(toneOnsets(track.samples).size(), 4u + 3u + 4u + 1u);  // bar 1's first two beats
  const Rendered beyond = render({"--rhythm=4 4 4 4", "--seconds=3", "--count-in=2", "--at=1:S"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.message, "rhythmate: bad value for --at: bar 1 lies beyond the track of 0 bars");
  EXPECT_FALSE(beyond.written);
}

TEST_F(TrackRender, AFileThatCannotBeCreatedIsReported) {
  for (const char* name : {"track.wav", "track.flac"}) {
    path = dir / "no-such-directory" / name;
    const Rendered track = render({"--rhythm=4 4 4 4", "--bars=1"});
    EXPECT_EQ(track.status, 1);
    EXPECT_EQ(track.message,
              "rhythmate: cannot write the track " + path.string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace rhythmate::host
