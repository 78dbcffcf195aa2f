// The FLAC recording of --audio=wav:PATH.flac: the clicks at their frames at the sink's rate,
// a hidden file beside the path until the recording is finished, and a killed program
// leaving the path alone.
#include "host/sound/flac_audio_sink.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/music_queue.h"

namespace rhythmate::host {
namespace {

namespace fs = std::filesystem;

// Runs the sink against a real folder on disk and judges it by what that folder holds. The fixture
// gives each test a fresh directory, and entries() shows what open, finish or a kill left there.
// Music goes from the queue through its speaker into the sink, which is waited on by its count of
// frames rendered; the finished file is then read back with libsndfile.
class FlacAudioSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test programs running at once out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("rhythmate-flac-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Names starting with a dot are listed too, and the order is unspecified, so callers compare a
  // single entry or filter first.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir;
};

// Gives up after about ten seconds (2000 sleeps of 5 ms); the count is read once more at the end,
// so a timeout returns false.
bool waitForFrames(const ClockPacedSink& sink, std::uint64_t frames) {
  for (int i = 0; i < 2000 && sink.framesRendered() < frames; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return sink.framesRendered() >= frames;
}

TEST_F(FlacAudioSinkTest, WritesTheClicksAtTheirFramesAndTakesThePathWhenFinished) {
  constexpr unsigned kRate = 96000;
  const fs::path path = dir / "clicks.flac";
  MusicQueue queue;
  FlacAudioSink sink(path.string(), kRate);
  ASSERT_TRUE(sink.open()) << sink.error();
  EXPECT_EQ(sink.name(), "wav:" + path.string());
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].rfind(".rhythmate-track-", 0), 0u) << entries()[0];
  queue.setSampleRate(sink.sampleRate());
  // Two staccato clicks a sixteenth apart at tempo 255: a 1/64 note lasts 1411.76 frames at
  // 96 kHz and sounds 3/4 of it; the second starts 5/64 of a whole note after the first.
  queue.playMusic("MBMST255O1C64P16O0C64P16");
  sink.start(queue.speaker());
  // 19200 frames are 200 ms at 96 kHz, well past the end of the second click at frame 8118.
  ASSERT_TRUE(waitForFrames(sink, 19200));
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(sink.finish()) << sink.error();
  EXPECT_FALSE(sink.finish());  // once only
  EXPECT_FALSE(sink.failed());
  EXPECT_EQ(entries(), std::vector<std::string>{"clicks.flac"});

  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  EXPECT_EQ(info.samplerate, static_cast<int>(kRate));
  EXPECT_EQ(static_cast<std::uint64_t>(info.frames), sink.framesRendered());
  std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
  EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
  sf_close(file);
  std::vector<std::size_t> starts, lengths;
  for (std::size_t f = 0; f < samples.size(); ++f) {
    // A click starts at a nonzero sample after a zero and ends at the next zero, so a zero inside
    // a tone would split it in two.
    if (samples[f] != 0 && (f == 0 || samples[f - 1] == 0)) starts.push_back(f);
    if (samples[f] == 0 && f > 0 && samples[f - 1] != 0) lengths.push_back(f - starts.back());
  }
  // Edges fall on the nearest frame: 3/4 of 1411.76 is 1058.82, so 1059; five times 1411.76 is
  // 7058.82, so 7059; and the second click ends at 8117.65, so 8118.
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 7059}));
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1059, 8118 - 7059}));
  EXPECT_NEAR(*std::max_element(samples.begin(), samples.end()), 0.3 * 32767, 1);
}

TEST(FlacPath, OnlyAPathEndingInDotFlacIsFlac) {
  for (const char* path : {"a.flac", "dir/A.FLAC", "take.Flac", ".flac", "x.wav.flac"}) {
    EXPECT_TRUE(isFlacPath(path)) << path;
  }
  for (const char* path : {"a.wav", "flac", "a.fla", "a.flac.wav", "a.flac/", "a_flac", ""}) {
    EXPECT_FALSE(isFlacPath(path)) << path;
  }
}

TEST_F(FlacAudioSinkTest, APathThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  FlacAudioSink missingFolder((dir / "no-such-folder" / "out.flac").string(), 48000);
  EXPECT_FALSE(missingFolder.open());
  EXPECT_EQ(missingFolder.error(), std::strerror(ENOENT));
  fs::create_directory(dir / "taken.flac");
  FlacAudioSink isAFolder((dir / "taken.flac").string(), 48000);
  EXPECT_FALSE(isAFolder.open());
  EXPECT_EQ(isAFolder.error(), std::strerror(EISDIR));
  // Neither failed open may leave a hidden file behind; only the folder made above remains.
  EXPECT_EQ(entries(), std::vector<std::string>{"taken.flac"});
}

// A kill leaves the path as it was, and the recording so far, a FLAC stream, in the hidden
// file.
TEST_F(FlacAudioSinkTest, AKilledProgramLeavesThePathAsItWas) {
  const fs::path path = dir / "killed.flac";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the fork.
  std::ofstream(path) << "an older file";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MusicQueue queue;
    FlacAudioSink sink(path.string(), 48000);
    // The child leaves by _exit, never by returning, or it would run the parent's remaining tests
    // and cleanup.
    if (!sink.open()) ::_exit(3);
    queue.setSampleRate(sink.sampleRate());
    queue.playMusic("MBMST255O1C64P16C64P16C64P16C64P16C64P16C64P16");
    sink.start(queue.speaker());
    const char written = waitForFrames(sink, 48000) ? 'y' : 'n';
    if (::write(ready[1], &written, 1) != 1) ::_exit(1);
    // Staying here keeps the sink's destructor from running, so the kill meets an unfinished
    // recording.
    for (;;) ::pause();
  }
  char written = 0;
  ASSERT_EQ(::read(ready[0], &written, 1), 1);
  EXPECT_EQ(written, 'y');
  ::kill(child, SIGKILL);
  // Waiting for the child ensures it is gone before the files are examined.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  std::ifstream older(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older file");
  std::vector<std::string> hidden;
  for (const std::string& name : entries()) {
    if (name != "killed.flac") hidden.push_back(name);
  }
  ASSERT_EQ(hidden.size(), 1u);
  std::ifstream stream(dir / hidden[0], std::ios::binary);
  char magic[4] = {};
  stream.read(magic, 4);
  EXPECT_EQ(std::string(magic, 4), "fLaC");
}

}  // namespace
}  // namespace rhythmate::host
