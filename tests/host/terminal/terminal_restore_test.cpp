/*
 * Drives the terminal restore functions against a pseudo-terminal, then looks at the bytes on the
 * window side and at the echo flag. The settings are saved first, while echo is still on; the exit
 * sequence and size request follow, and one of the two ways out comes last. Those functions take
 * no object, so the state they keep is shared by the whole process and each pass sets it anew.
 */
#include "host/terminal/terminal_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace rhythmate::host {
namespace {

// A pseudo-terminal: the program's side is the terminal being restored, the other side
// sees the bytes a terminal window would get.
class FakeTerminal {
 public:
  FakeTerminal() {
    window_ = posix_openpt(O_RDWR | O_NOCTTY);
    // A failure here leaves program_ at -1, which ready() reports before a test uses the
    // descriptor.
    if (window_ < 0 || grantpt(window_) != 0 || unlockpt(window_) != 0) return;
    program_ = open(ptsname(window_), O_RDWR | O_NOCTTY);
  }
  ~FakeTerminal() {
    if (program_ >= 0) close(program_);
    if (window_ >= 0) close(window_);
  }
  bool ready() const { return program_ >= 0; }
  int programFd() const { return program_; }
  // What reached the window so far.
  std::string received() {
    std::string bytes;
    pollfd fd{window_, POLLIN, 0};
    char chunk[256];
    // The zero timeout keeps read() from blocking when nothing was sent; what is read is gone, so
    // the next call returns only newer bytes.
    while (poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN)) {
      const ssize_t got = read(window_, chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  bool echoes() const {
    termios settings{};
    tcgetattr(program_, &settings);
    return (settings.c_lflag & ECHO) != 0;
  }
  void makeRaw() {
    termios settings{};
    tcgetattr(program_, &settings);
    // This clears ECHO, so echoes() is true later only if the saved settings came back.
    cfmakeraw(&settings);
    tcsetattr(program_, TCSANOW, &settings);
  }

 private:
  int window_ = -1;
  int program_ = -1;
};

constexpr char kSizeBack[] = "\x1b[8;24;80t";

TEST(TerminalRestore, TheWindowSizeIsAskedBackLastOnEveryWayOut) {
  // The program's own way out (after a signal, a crash, exit()) and the screen library's.
  for (const bool byLibrary : {false, true}) {
    FakeTerminal terminal;
    ASSERT_TRUE(terminal.ready());
    ASSERT_TRUE(terminal.echoes());
    saveTerminalSettings(terminal.programFd());
    setTerminalExitSequence("<leave screen>");
    setTerminalSizeRestore(kSizeBack);
    terminal.makeRaw();
    if (byLibrary) {
      // On this path only the size request is sent, without the exit sequence.
      terminalRestoredByLibrary();
      EXPECT_EQ(terminal.received(), kSizeBack);
    } else {
      restoreTerminal();
      EXPECT_EQ(terminal.received(), std::string("\x18<leave screen>") + kSizeBack);
    }
    EXPECT_TRUE(terminal.echoes()) << "the shell's settings are back";
    // Once only.
    restoreTerminal();
    terminalRestoredByLibrary();
    EXPECT_EQ(terminal.received(), "");
  }
}

TEST(TerminalRestore, NothingIsAskedWhenTheWindowWasNotResized) {
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  saveTerminalSettings(terminal.programFd());
  setTerminalExitSequence("<leave screen>");
  setTerminalSizeRestore(kSizeBack);
  setTerminalSizeRestore("");  // taken back
  restoreTerminal();
  EXPECT_EQ(terminal.received(), "\x18<leave screen>");
}

}  // namespace
}  // namespace rhythmate::host
