#include "host/terminal/terminal_restore.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/signals.h"

namespace rhythmate::host {
namespace {

constexpr std::size_t kMaxExitBytes = 256;
constexpr std::size_t kMaxSizeRequestBytes = 32;

struct SavedTerminal {
  int fd = -1;
  bool haveSettings = false;
  termios settings{};
  char exitBytes[kMaxExitBytes]{};
  std::size_t exitLength = 0;
  char sizeRequest[kMaxSizeRequestBytes]{};
  std::atomic<std::size_t> sizeRequestLength{0};  // set last: a handler sees whole bytes
  int savedStderr = -1;
};

SavedTerminal saved;
// 0: nothing to restore yet or any more; 1: the program owns the terminal.
std::atomic<int> armed{0};

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void giveBackStderr() {
  if (saved.savedStderr >= 0) {
    dup2(saved.savedStderr, STDERR_FILENO);
    close(saved.savedStderr);
    saved.savedStderr = -1;
  }
}

void restoreSettings() {
  if (saved.fd >= 0 && saved.haveSettings) tcsetattr(saved.fd, TCSANOW, &saved.settings);
}

// Last: a terminal that resizes its window redraws the shell's screen at the size it had.
void askForSizeBack() {
  const std::size_t length = saved.sizeRequestLength.exchange(0);
  if (saved.fd >= 0 && length > 0) writeAll(saved.fd, saved.sizeRequest, length);
}

// Writes the exit sequence and puts the shell's settings back, without giving the terminal up.
void leaveScreen() {
  if (saved.fd >= 0 && saved.exitLength > 0) {
    // CAN first: ends any escape sequence the screen library was half-way through.
    writeAll(saved.fd, "\x18", 1);
    writeAll(saved.fd, saved.exitBytes, saved.exitLength);
  }
  restoreSettings();
}

// Before a stop: the shell gets its terminal while the job is stopped, if the program has it.
void leaveScreenForStop() {
  if (armed.load() == 1) leaveScreen();
}

}  // namespace

void saveTerminalSettings(int fd) {
  saved.fd = fd;
  saved.haveSettings = tcgetattr(fd, &saved.settings) == 0;
  armed.store(1);
}

void setTerminalExitSequence(std::string_view bytes) {
  const std::size_t length = bytes.size() < kMaxExitBytes ? bytes.size() : kMaxExitBytes;
  std::memcpy(saved.exitBytes, bytes.data(), length);
  saved.exitLength = length;
}

void setTerminalSizeRestore(std::string_view request) {
  saved.sizeRequestLength.store(0);
  if (request.size() > kMaxSizeRequestBytes) return;
  std::memcpy(saved.sizeRequest, request.data(), request.size());
  saved.sizeRequestLength.store(request.size());
}

void silenceStandardError() {
  if (saved.savedStderr >= 0) return;
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  saved.savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  dup2(devNull, STDERR_FILENO);
  close(devNull);
}

void installTerminalRestoreHandlers() {
  installSignalHandlers(SignalActions{restoreTerminal, leaveScreenForStop});
}

void restoreTerminal() {
  if (armed.exchange(0) != 1) return;
  leaveScreen();
  giveBackStderr();
  askForSizeBack();
}

void terminalRestoredByLibrary() {
  if (armed.exchange(0) != 1) return;
  restoreSettings();
  giveBackStderr();
  askForSizeBack();
}

}  // namespace rhythmate::host
