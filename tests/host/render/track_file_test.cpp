// The WAV or FLAC file of a rendered track: it takes the track's path only when everything
// is written, leaves nothing when the render ends otherwise, and never takes the place of a
// device, a FIFO or a directory.
#include "host/render/track_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "host/sound/wav_format.h"

namespace rhythmate::host {
namespace {

namespace fs = std::filesystem;

class TrackFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rhythmate-track-file-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::string contents(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
};

using Staging = TrackFile::Staging;

// Whether the test's directory can hold files without a name (asked of the system, not of
// the code under test): where it cannot, the unnamed staging falls back to the hidden name.
bool unnamedFilesIn(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::uint32_t little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

mode_t kindAt(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

TEST_F(TrackFileTest, ANodeThatIsNoRegularFileIsNeverReplaced) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "directory");
  // A node of the null device of our own: the machine's /dev/null is never written at.
  const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const struct {
    const char* name;
    mode_t kind;
    std::string error;
  } cases[] = {
      {"fifo", S_IFIFO, "it is a FIFO, not a regular file"},
      {"null", S_IFCHR, "it is a character device (a terminal or the like), not a regular file"},
      {"directory", S_IFDIR, "Is a directory"},
  };
  for (const auto& c : cases) {
    if (c.kind == S_IFCHR && !device) {
      std::cout << "  (no device node could be made here: the device case is left out)\n";
      continue;
    }
    SCOPED_TRACE(c.name);
    {
      TrackFile file((dir / c.name).string(), kDefaultTrackRate);
      EXPECT_FALSE(file.create());
      EXPECT_EQ(file.error(), c.error);
    }
    EXPECT_EQ(kindAt(dir / c.name), c.kind);
  }
  EXPECT_EQ(entries().size(), device ? 3u : 2u);
}

// A render can take hours: a FIFO made at the path meanwhile is not replaced either.
TEST_F(TrackFileTest, ANodeMadeAtThePathDuringTheRenderIsNotReplaced) {
  const fs::path path = dir / "track.wav";
  {
    TrackFile file(path.string(), kDefaultTrackRate);
    ASSERT_TRUE(file.create()) << file.error();
    const std::vector<float> samples(4800, 0.5f);
    ASSERT_TRUE(file.append(samples.data(), samples.size()));
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(file.commit(samples.size()));
    EXPECT_EQ(file.error(), "it is a FIFO, not a regular file");
  }
  EXPECT_EQ(kindAt(path), S_IFIFO);
  EXPECT_EQ(entries(), std::vector<std::string>{"track.wav"});
}

// Both ways of staging the track: while it is written, the directory holds nothing new (no
// name) or one hidden file; after the commit only the track, complete, with the permissions
// a new file gets, in place of an older file at the path too.
TEST_F(TrackFileTest, TheTrackTakesItsPathOnlyWhenWhole) {
  const bool unnamedHere = unnamedFilesIn(dir);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const struct {
    Staging staging;
    bool oldFile;
  } cases[] = {
      {Staging::Unnamed, false},
      {Staging::Unnamed, true},
      {Staging::Named, false},
      {Staging::Named, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.staging == Staging::Named ? "named" : "unnamed") +
                 (c.oldFile ? ", over an old file" : ""));
    fs::remove_all(dir);
    fs::create_directory(dir);
    const fs::path path = dir / "track.wav";
    if (c.oldFile) std::ofstream(path) << "old track";
    const std::size_t before = entries().size();
    TrackFile file(path.string(), kDefaultTrackRate, c.staging);
    ASSERT_TRUE(file.create()) << file.error();
    EXPECT_EQ(file.unnamed(), c.staging == Staging::Unnamed && unnamedHere);
    const std::vector<float> samples(100000, 0.25f);
    ASSERT_TRUE(file.append(samples.data(), samples.size()));
    EXPECT_EQ(entries().size(), before + (file.unnamed() ? 0 : 1));
    if (c.oldFile) {
      EXPECT_EQ(contents(path), "old track");
    }
    ASSERT_TRUE(file.commit(80000)) << file.error();
    EXPECT_EQ(entries(), std::vector<std::string>{"track.wav"});
    const std::string bytes = contents(path);
    ASSERT_EQ(bytes.size(), 44u + 2 * 80000);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(little32(bytes, 40), 2u * 80000);
    // Every sample is the one appended.
    const std::string sample = bytes.substr(44, 2);
    EXPECT_NE(sample, std::string(2, '\0'));
    for (std::size_t at = 44; at < bytes.size(); at += 2) {
      if (bytes.compare(at, 2, sample) != 0) {
        ADD_FAILURE() << "sample " << (at - 44) / 2 << " differs";
        break;
      }
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  }
}

// A FLAC track holds back its last second unencoded, so that the end the render finds a
// moment after its frame can still cut it: the file then holds exactly the frames kept, each
// the 16-bit sample a WAV track holds. An end further back than that is refused, not hidden.
TEST_F(TrackFileTest, AFlacTrackIsCutAtTheFrameCommitted) {
  constexpr unsigned kRate = 44100;
  std::vector<float> ramp(5 * kRate);
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = static_cast<float>(i % 2000) / 1000.0f - 1.0f;
  }
  const struct {
    std::uint64_t kept;
    bool taken;
  } cases[] = {
      {5 * kRate, true},        // the whole track
      {4 * kRate + 123, true},  // within the last second
      {4 * kRate, true},        // a whole second back
      {kRate, false},           // long encoded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    const fs::path path = dir / "track.flac";
    fs::remove(path);
    TrackFile file(path.string(), kRate);
    ASSERT_TRUE(file.create()) << file.error();
    EXPECT_TRUE(file.flac());
    ASSERT_TRUE(file.append(ramp.data(), ramp.size()));
    ASSERT_EQ(file.commit(c.kept), c.taken) << file.error();
    if (!c.taken) {
      EXPECT_EQ(file.error(), "the end of the track was found after its samples were encoded");
      file.discard();
      EXPECT_TRUE(entries().empty());
      continue;
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"track.flac"});
    SF_INFO info{};
    SNDFILE* read = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(read, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, static_cast<int>(kRate));
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(c.kept));
    std::vector<std::int16_t> samples(c.kept);
    EXPECT_EQ(sf_read_short(read, samples.data(), info.frames), info.frames);
    sf_close(read);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (samples[i] != pcmOf(ramp[i])) {
        ADD_FAILURE() << "sample " << i << ": " << samples[i] << ", not " << pcmOf(ramp[i]);
        break;
      }
    }
  }
}

TEST_F(TrackFileTest, ATrackThatIsNotCommittedLeavesNothing) {
  for (const char* name : {"track.wav", "track.flac"}) {
    for (const Staging staging : {Staging::Unnamed, Staging::Named}) {
      {
        TrackFile file((dir / name).string(), kDefaultTrackRate, staging);
        ASSERT_TRUE(file.create()) << file.error();
        // Past a FLAC track's first encoded block too.
        const std::vector<float> samples(150000, 0.5f);
        ASSERT_TRUE(file.append(samples.data(), samples.size()));
      }
      EXPECT_TRUE(entries().empty()) << name;
    }
  }
}

// SIGKILL gives no chance to remove anything: only a file without a name is gone with the
// process.
TEST_F(TrackFileTest, ARenderKilledWithSigkillLeavesNothing) {
  if (!unnamedFilesIn(dir)) GTEST_SKIP() << "no files without a name in " << dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    TrackFile file((dir / "track.wav").string(), kDefaultTrackRate);
    const std::vector<float> samples(480000, 0.5f);
    const char written =
        file.create() && file.unnamed() && file.append(samples.data(), samples.size()) ? 'y' : 'n';
    if (::write(ready[1], &written, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char written = 0;
  ASSERT_EQ(::read(ready[0], &written, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(written, 'y');
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace rhythmate::host
