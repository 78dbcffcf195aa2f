/*
 * Plays short tunes through a real WavAudioSink into a temporary folder, then reads the file back
 * as raw bytes and compares its header and sample positions with values worked out from the tempo.
 * A playing test opens the sink, hands its rate to a MusicQueue, queues the music and starts the
 * sink on the queue's speaker. The file is read only after the sink is stopped or the writing
 * process is killed, so it no longer changes while it is checked.
 */
#include "host/sound/wav_audio_sink.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/music_queue.h"

namespace rhythmate::host {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields are little-endian. The top byte is widened to unsigned before its shift, because 0x80
// or more moved up by 24 in a signed int would reach the sign bit. The vector must reach at least
// to at + 3.
std::uint32_t get32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t get16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<unsigned char>& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

void expectPcmHeader(const std::vector<unsigned char>& b, std::uint32_t rate = 48000) {
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(get32(b, 16), 16u);
  EXPECT_EQ(get16(b, 20), 1);  // PCM
  EXPECT_EQ(get16(b, 22), 1);  // mono
  EXPECT_EQ(get32(b, 24), rate);
  EXPECT_EQ(get32(b, 28), 2 * rate);
  EXPECT_EQ(get16(b, 32), 2);
  EXPECT_EQ(get16(b, 34), 16);
  EXPECT_EQ(tag(b, 36), "data");
  // The RIFF size leaves out the 8 bytes of its own tag and size field, so it is the data size
  // plus the other 36 bytes of the 44-byte header.
  EXPECT_EQ(get32(b, 4), get32(b, 40) + 36);
}

class WavAudioSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("rhythmate-wav-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Waits (in small sleeps, with a generous bound) until the sink has rendered `frames`.
bool waitForFrames(const ClockPacedSink& sink, std::uint64_t frames) {
  for (int i = 0; i < 2000 && sink.framesRendered() < frames; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return sink.framesRendered() >= frames;
}

TEST_F(WavAudioSinkTest, WritesTheClicksAtTheirFramesUnderAValidHeader) {
  const fs::path path = dir / "clicks.wav";
  MusicQueue queue;
  WavAudioSink sink(path.string());
  ASSERT_TRUE(sink.open()) << sink.error();
  EXPECT_TRUE(sink.open());  // already open
  EXPECT_EQ(sink.sampleRate(), 48000u);
  EXPECT_EQ(sink.name(), "wav:" + path.string());
  queue.setSampleRate(sink.sampleRate());
  // Two staccato clicks a sixteenth apart at tempo 255.
  queue.playMusic("MBMST255O1C64P16O0C64P16");
  sink.start(queue.speaker());
  // 9600 frames are 0.2 s at 48000 Hz. The whole tune lasts 10/64 of a whole note, about 7059
  // frames, so both clicks and the silence after them are in the file.
  ASSERT_TRUE(waitForFrames(sink, 9600));
  sink.stop();
  EXPECT_FALSE(sink.failed());

  const std::vector<unsigned char> file = readFile(path);
  expectPcmHeader(file);
  const std::uint32_t dataBytes = get32(file, 40);
  EXPECT_EQ(dataBytes, file.size() - 44);
  EXPECT_EQ(dataBytes, sink.framesRendered() * 2);

  std::vector<std::int16_t> samples(dataBytes / 2);
  std::memcpy(samples.data(), file.data() + 44, dataBytes);
  // Where each click starts and how long it sounds: a 1/64 at tempo 255 lasts 705.88
  // frames and sounds 3/4 of it; the second starts 5/64 of a whole note after the first.
  std::vector<std::size_t> starts, lengths;
  // A click starts at a nonzero sample after silence and ends at the next zero, which relies on a
  // click holding no zero sample. When a length is pushed, starts already has its click, since the
  // nonzero run before it was recorded when it began.
  for (std::size_t f = 0; f < samples.size(); ++f) {
    if (samples[f] != 0 && (f == 0 || samples[f - 1] == 0)) starts.push_back(f);
    if (samples[f] == 0 && f > 0 && samples[f - 1] != 0) lengths.push_back(f - starts.back());
  }
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3529}));
  // The edges are rounded, not the lengths: the second click ends at 3529.41 + 529.41 = 4058.82,
  // so at frame 4059, and is 530 frames long where the first is 529.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{529, 4059 - 3529}));
  EXPECT_GT(samples[0], 0);
  EXPECT_NEAR(*std::max_element(samples.begin(), samples.end()), 0.3 * 32767, 1);
}

// At another --rate the header says so, and the clicks fall on that rate's frames: a 1/64
// note at tempo 255 lasts 324.26 frames at 22050 Hz and 2823.53 at 192000 Hz.
TEST_F(WavAudioSinkTest, TheHeaderAndTheFramesFollowTheRate) {
  const struct {
    unsigned rate;
    std::size_t secondStart;  // 5/64 of a whole note at tempo 255, to the nearest frame
  } cases[] = {{22050, 1621}, {44100, 3243}, {96000, 7059}, {192000, 14118}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const fs::path path = dir / ("clicks-" + std::to_string(c.rate) + ".wav");
    MusicQueue queue;
    WavAudioSink sink(path.string(), c.rate);
    ASSERT_TRUE(sink.open()) << sink.error();
    queue.setSampleRate(sink.sampleRate());
    queue.playMusic("MBMST255O1C64P16O0C64P16");
    sink.start(queue.speaker());
    ASSERT_TRUE(waitForFrames(sink, c.rate / 5));
    sink.stop();
    const std::vector<unsigned char> file = readFile(path);
    expectPcmHeader(file, c.rate);
    std::vector<std::int16_t> samples((file.size() - 44) / 2);
    std::memcpy(samples.data(), file.data() + 44, samples.size() * 2);
    std::vector<std::size_t> starts;
    for (std::size_t f = 0; f < samples.size(); ++f) {
      if (samples[f] != 0 && (f == 0 || samples[f - 1] == 0)) starts.push_back(f);
    }
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, c.secondStart}));
  }
}

TEST_F(WavAudioSinkTest, APathThatCannotBeWrittenSaysWhy) {
  WavAudioSink missingFolder((dir / "no-such-folder" / "out.wav").string());
  EXPECT_FALSE(missingFolder.open());
  EXPECT_EQ(missingFolder.error(), std::strerror(ENOENT));
  WavAudioSink isAFolder(dir.string());
  EXPECT_FALSE(isAFolder.open());
  EXPECT_EQ(isAFolder.error(), std::strerror(EISDIR));
  WavAudioSink empty("");
  EXPECT_FALSE(empty.open());
  EXPECT_FALSE(empty.error().empty());
}

TEST_F(WavAudioSinkTest, TheFileStaysValidWhenTheProgramIsKilled) {
  const fs::path path = dir / "killed.wav";
  // fork copies only the calling thread, so the child builds its own queue and sink afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MusicQueue queue;
    WavAudioSink sink(path.string());
    // _exit skips the exit handlers and stream buffers inherited from the test program. Status 3
    // then fails the WIFSIGNALED check in the parent.
    if (!sink.open()) ::_exit(3);
    queue.setSampleRate(sink.sampleRate());
    queue.playMusic("MBMST255O1C64P16C64P16C64P16C64P16C64P16C64P16");
    sink.start(queue.speaker());
    for (;;) ::pause();
  }
  std::uintmax_t size = 0;
  for (int i = 0; i < 2000 && size < 44 + 2 * 9600; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::error_code error;
    size = fs::file_size(path, error);
    // On an error file_size returns the largest value of its type, which would end the wait at
    // once. That is the normal case until the child has created the file.
    if (error) size = 0;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(size, 44u + 2 * 9600);

  const std::vector<unsigned char> file = readFile(path);
  expectPcmHeader(file);
  const std::uint32_t dataBytes = get32(file, 40);
  // The header never claims more than the file holds, and lags by at most the block that
  // was being written (10 ms).
  EXPECT_GE(dataBytes, 2u * 9600);
  EXPECT_LE(dataBytes, file.size() - 44);
  EXPECT_LE(file.size() - 44 - dataBytes, 2u * 480);
  EXPECT_EQ(dataBytes % 2, 0u);
}

}  // namespace
}  // namespace rhythmate::host
