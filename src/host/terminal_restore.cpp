/*
 * Keeps what is needed to give the terminal back and does so once, whichever way the program ends.
 * Settings, exit bytes and a copy of stderr are gathered in one static record during start-up.
 * Saving the settings arms the restore; signal handlers, the exit hook and direct callers then
 * compete for one atomic flag, and the first to clear it does the work.
 */
#include "host/terminal_restore.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace rhythmate::host {
namespace {

constexpr std::size_t kMaxExitBytes = 256;

struct SavedTerminal {
  int fd = -1;
  bool haveSettings = false;
  termios settings{};
  // A fixed buffer, so that a signal handler can write the bytes without allocating or touching a
  // string.
  char exitBytes[kMaxExitBytes]{};
  std::size_t exitLength = 0;
  int savedStderr = -1;
};

SavedTerminal saved;
// 0: nothing to restore yet or any more; 1: the program owns the terminal.
std::atomic<int> armed{0};

// A short write continues with the remaining bytes and an interrupted one is retried; any other
// error abandons the rest.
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

void onTermination(int signal) {
  const int savedErrno = errno;
  restoreTerminal();
  errno = savedErrno;
  // Skips exit hooks and static destructors, which must not run inside a handler. SIGTERM (15)
  // gives status 143.
  _exit(128 + signal);
}

void onCrash(int signal) {
  restoreTerminal();
  // Die of the same signal, with the default action (a core dump where enabled).
  std::signal(signal, SIG_DFL);
  // The signal is blocked while its own handler runs, so this one stays pending and kills the
  // process when the handler returns.
  raise(signal);
}

void restoreAtExit() {
  restoreTerminal();
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Other termination signals wait until the restore is done.
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  sigaddset(&action.sa_mask, SIGINT);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void saveTerminalSettings(int fd) {
  saved.fd = fd;
  saved.haveSettings = tcgetattr(fd, &saved.settings) == 0;
  // Armed last, once the settings above are filled in.
  armed.store(1);
}

void setTerminalExitSequence(std::string_view bytes) {
  const std::size_t length = bytes.size() < kMaxExitBytes ? bytes.size() : kMaxExitBytes;
  std::memcpy(saved.exitBytes, bytes.data(), length);
  saved.exitLength = length;
}

void silenceStandardError() {
  // A second call would otherwise save /dev/null as the stderr to give back.
  if (saved.savedStderr >= 0) return;
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  saved.savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  dup2(devNull, STDERR_FILENO);
  close(devNull);
}

void installTerminalRestoreHandlers() {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) install(signal, onTermination);
  for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) install(signal, onCrash);
  static bool atExitInstalled = false;
  // Installing a signal handler again replaces it, but exit hooks would pile up.
  if (!atExitInstalled) {
    std::atexit(restoreAtExit);
    atExitInstalled = true;
  }
}

void restoreTerminal() {
  if (armed.exchange(0) != 1) return;
  if (saved.fd >= 0 && saved.exitLength > 0) {
    // CAN first: ends any escape sequence the screen library was half-way through.
    writeAll(saved.fd, "\x18", 1);
    writeAll(saved.fd, saved.exitBytes, saved.exitLength);
  }
  restoreSettings();
  giveBackStderr();
}

void terminalRestoredByLibrary() {
  if (armed.exchange(0) != 1) return;
  restoreSettings();
  giveBackStderr();
}

}  // namespace rhythmate::host
