/*
 * Checks which paths may be opened for output or replaced by a track, and what trace and WAV files
 * hold when writing stops early. Each fixture test works in a temporary directory of its own,
 * removed afterwards. The tests of failed writes run the writer in a forked child under a file
 * size limit, which reports through its exit status; the parent then reads the file left on disk.
 * The last test covers the list that gathers failure lines for stderr.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/file_trace.h"
#include "host/sound/wav_audio_sink.h"
#include "platform/music_queue.h"

namespace rhythmate::host {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep runs at the same time from sharing a directory.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("rhythmate-out-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reads what is on disk at this moment, byte for byte; a file that cannot be opened reads as an
  // empty string.
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs `body` in a child whose files may not grow past `limit` bytes (as a full disk
  // would stop them) and returns its exit status.
  template <typename Body>
  int inChildWithFileLimit(rlim_t limit, Body body) {
    // The limit holds for a whole process, so it is set in a child and the test process stays free
    // of it. EXPECT failures in the child would not reach the parent, so body has to return a
    // small number instead.
    const pid_t child = fork();
    if (child == 0) {
      // Must come before the first write, as the signal's default action would kill the child.
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlimit cap{limit, limit};
      setrlimit(RLIMIT_FSIZE, &cap);
      // body's local objects are already destroyed here, so what their destructors write is in the
      // file. _exit then skips the exit handlers and stdio buffers copied from the parent.
      _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 stands for a child ended by a signal, which no expected status equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
};

TEST_F(OutputFileTest, OnlyRegularFilesAndDevNullAreOpened) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path existing = dir / "old.txt";
  std::ofstream(existing) << "old contents";
  const struct {
    std::string path;
    bool opens;
    std::string errorHas;
  } cases[] = {
      {fifo.string(), false, "a FIFO, not a regular file"},  // no reader: must not hang
      {"/dev/full", false, "character device"},
      {"/dev/zero", false, "character device"},
      {"/dev/null", true, ""},
      {existing.string(), true, ""},
      {(dir / "new.txt").string(), true, ""},
      {dir.string(), false, "Is a directory"},
      {(dir / "missing" / "x").string(), false, "No such file"},
      {"", false, "no file name"},
  };
  for (const auto& c : cases) {
    std::string error;
    const int fd = openOutputFile(c.path, error);
    EXPECT_EQ(fd >= 0, c.opens) << c.path << ": " << error;
    if (fd >= 0) {
      // The descriptor handed back must be in blocking mode, even though opening a FIFO that has
      // no reader must not block.
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path;
      close(fd);
    } else {
      EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.path << ": " << error;
    }
  }
  EXPECT_EQ(read(existing), "");  // truncated
}

// What a rendered track may be renamed onto; only looked at, nothing is opened.
TEST_F(OutputFileTest, OnlyNothingOrARegularFileMayBeReplacedByATrack) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path existing = dir / "old.wav";
  std::ofstream(existing) << "old contents";
  // The link has to be judged by its target, so it gives the same sentence as the FIFO itself.
  const fs::path toFifo = dir / "link-to-fifo";
  fs::create_symlink(fifo, toFifo);
  const struct {
    std::string path;
    bool replaceable;
    std::string error;
  } cases[] = {
      {(dir / "new.wav").string(), true, ""},
      {existing.string(), true, ""},
      {fifo.string(), false, "it is a FIFO, not a regular file"},
      {toFifo.string(), false, "it is a FIFO, not a regular file"},
      {"/dev/null", false, "it is a character device (a terminal or the like), not a regular file"},
      {dir.string(), false, "Is a directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(replaceableByFile(c.path, error), c.replaceable) << c.path;
    // The whole sentence is compared, and a replaceable path must leave the error empty.
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(read(existing), "old contents");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The child returns how often the failure was reported: 1 is right, 100 means the trace did not
// open, 99 that it never failed, and 50 or more that an unexpected sentence came.
TEST_F(OutputFileTest, ATraceThatCannotBeWrittenEndsOnAWholeLineAndSaysSoOnce) {
  const fs::path path = dir / "trace.txt";
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{1001}}) {
    const int reports = inChildWithFileLimit(limit, [&] {
      FileTrace trace(path.string());
      if (!trace.open()) return 100;
      int said = 0;
      trace.onFailure([&](const std::string& sentence) {
        if (sentence.find("Cannot write the trace " + path.string() + ": File too large") == 0) {
          ++said;
        } else {
          said += 50;
        }
      });
      // Tab, name, tab, number and line end alone make 2890 bytes over 200 events, well past the
      // largest limit of 1001, so writing has to fail.
      for (int i = 0; i < 200; ++i) trace.event("beat-step", std::to_string(i));
      return trace.failed() ? said : 99;
    });
    EXPECT_EQ(reports, 1) << "limit " << limit;
    const std::string text = read(path);
    EXPECT_LE(text.size(), limit);
    // An empty file is accepted, as with limit 0, where not even one byte fits.
    if (!text.empty()) {
      EXPECT_EQ(text.back(), '\n') << "limit " << limit;
    }
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      // The field before the first tab is not compared. The numbers must run 0, 1, 2 without a
      // gap, so only the tail of the trace may be lost.
      EXPECT_EQ(line.substr(line.find('\t')), "\tbeat-step\t" + std::to_string(count));
    }
  }
}

// The lines of a pass go out together before the program sleeps, and the last ones when the
// trace ends.
TEST_F(OutputFileTest, ATraceWritesItsLinesOutAtEachFlushAndAtTheEnd) {
  // The lines are counted in the file while the trace is still open, so only those already written
  // out are seen.
  const fs::path path = dir / "trace.txt";
  const auto lines = [&] {
    const std::string text = read(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  {
    FileTrace trace(path.string());
    ASSERT_TRUE(trace.open());
    for (int i = 0; i < 3; ++i) trace.event("beat-step", std::to_string(i));
    trace.flush();
    EXPECT_EQ(lines(), 3);
    trace.event("screen-flush", "0");
    trace.event("beat-step", "3");
  }
  // The 3 flushed lines and the 2 added after the flush, which the end of the scope wrote out.
  EXPECT_EQ(lines(), 5);
}

// The child returns 0 on success; 100, 99, 98 and 97 tell apart a failed open, no failure, a wrong
// sentence and wrong recorded lines.
TEST_F(OutputFileTest, AWavFileCutShortCountsExactlyItsWholeFrames) {
  const fs::path path = dir / "clicks.wav";
  // The limit falls inside a frame, and inside the first block of samples.
  for (rlim_t limit : {rlim_t{44 + 1001}, rlim_t{44 + 20000}}) {
    const int status = inChildWithFileLimit(limit, [&] {
      MusicQueue queue;
      WavAudioSink sink(path.string());
      if (!sink.open()) return 100;
      auto faults = std::make_shared<OutputFaults>();
      sink.reportTo(faults);
      queue.setSampleRate(sink.sampleRate());
      queue.playMusic("MBT120O1C64P16O1C64P16O1C64P16O1C64P16");
      sink.start(queue.speaker());
      // Waits for the failure up to 400 times 5 ms, about 2 seconds, and leaves as soon as it
      // shows.
      for (int i = 0; i < 400 && !sink.failed(); ++i) usleep(5000);
      sink.stop();
      if (!sink.failed()) return 99;
      if (sink.failure() != "Cannot write the WAV file " + path.string() + ": File too large") {
        return 98;
      }
      const std::vector<std::string> lines = faults->lines();
      // Exactly one line must be recorded, the sink's own sentence in its stderr form.
      return lines == std::vector<std::string>{stderrLine(sink.failure())} ? 0 : 97;
    });
    EXPECT_EQ(status, 0) << "limit " << limit;
    const std::string file = read(path);
    // The header is 44 bytes; without them get32 would read past the end of the string.
    ASSERT_GE(file.size(), 44u);
    // WAV sizes are little-endian. The casts to unsigned char keep bytes of 0x80 and above from
    // turning negative before the shift.
    auto get32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at]) |
                                        static_cast<unsigned char>(file[at + 1]) << 8 |
                                        static_cast<unsigned char>(file[at + 2]) << 16 |
                                        static_cast<unsigned char>(file[at + 3]) << 24);
    };
    const std::uint32_t dataBytes = get32(40);
    EXPECT_EQ(dataBytes, file.size() - 44) << "limit " << limit;
    EXPECT_EQ(dataBytes % 2, 0u);
    // Rounded down to whole 2-byte frames: a limit of 44 + 1001 leaves 1000 bytes of data, and 44
    // + 20000 leaves 20000.
    EXPECT_EQ(dataBytes, (limit - 44) / 2 * 2);
    // The size at offset 4 leaves out the first 8 bytes of the file, so it is the data plus the
    // other 36 header bytes: 1036 for 1000.
    EXPECT_EQ(get32(4), dataBytes + 36);
  }
}

// stderrLine puts the program's name in front and makes the sentence's first letter small; record
// keeps the lines as given.
TEST(OutputFaults, KeepsEachFailureInOrderAndMakesStderrLines) {
  OutputFaults faults;
  EXPECT_FALSE(faults.any());
  faults.record(stderrLine("Cannot write the trace t: No space left on device"));
  faults.record(stderrLine("Cannot write the WAV file w: File too large"));
  EXPECT_TRUE(faults.any());
  EXPECT_EQ(faults.lines(), (std::vector<std::string>{
                                "rhythmate: cannot write the trace t: No space left on device",
                                "rhythmate: cannot write the WAV file w: File too large"}));
}

}  // namespace
}  // namespace rhythmate::host
