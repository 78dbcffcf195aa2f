// The WAV file of a rendered track: it takes the track's path only when everything is
// written, and never the place of a device, a FIFO or a directory.
#include "host/track_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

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

  fs::path dir;
};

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
      TrackFile file((dir / c.name).string(), TrackFile::kSampleRate);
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
    TrackFile file(path.string(), TrackFile::kSampleRate);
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

}  // namespace
}  // namespace rhythmate::host
