#include "host/terminal/terminal_restore.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
// Counts the times the program continued after a stop; read by the program thread.
std::atomic<unsigned> resumes{0};
// Nanoseconds the program spent stopped by SIGTSTP, timed by its handler.
std::atomic<long long> suspendedNanoseconds{0};
// The moment the handler stopped the program (0: not stopped). After a continue another
// thread may run before the handler does: it sees the stop from this, not a stop of 0 s.
std::atomic<long long> stopBegunAt{0};

long long steadyNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal safe
  return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Signals whose default action ends the process: restore, then exit with 128 + the signal.
constexpr int kTerminationSignals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGUSR1,   SIGUSR2, SIGALRM,
                                       SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};
// Signals whose default action dumps core: restore, then die of the signal as before.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE,  SIGILL,
                                 SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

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

void onTermination(int signal) {
  const int savedErrno = errno;
  restoreTerminal();
  errno = savedErrno;
  _exit(128 + signal);
}

void onCrash(int signal) {
  restoreTerminal();
  // Die of the same signal, with the default action (a core dump where enabled).
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void install(int signal, void (*handler)(int), int flags = 0);

// SIGTSTP (a stop asked for by the shell or by kill; in raw mode Ctrl+Z is a key): the shell
// gets its terminal back while the job is stopped; the program sets its modes again and
// redraws when it continues.
void onStop(int signal) {
  const int savedErrno = errno;
  if (armed.load() == 1) leaveScreen();
  std::signal(signal, SIG_DFL);
  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, signal);
  sigprocmask(SIG_UNBLOCK, &stopSet, nullptr);
  const long long stoppedAt = steadyNanoseconds();
  stopBegunAt.store(stoppedAt);
  raise(signal);  // stops here until SIGCONT
  const long long continuedAt = steadyNanoseconds();
  // Ended before it is counted: a reader between the two sees the stop briefly missing
  // (and keeps what it saw), never counted twice.
  stopBegunAt.store(0);
  suspendedNanoseconds.fetch_add(continuedAt - stoppedAt);
  install(signal, onStop, SA_RESTART);
  resumes.fetch_add(1);
  errno = savedErrno;
}

// Also after SIGSTOP, which cannot be caught: the shell may have changed the terminal.
// A SIGTSTP is followed by a SIGCONT: counting both is harmless.
void onContinue(int) {
  resumes.fetch_add(1);
}

void restoreAtExit() {
  restoreTerminal();
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Other termination signals wait until the restore is done.
  for (int other : kTerminationSignals) sigaddset(&action.sa_mask, other);
  sigaddset(&action.sa_mask, SIGQUIT);
  // The shell may already have taken the terminal back (a stop sent to the whole job):
  // with SIGTTOU blocked the restore still goes through instead of stopping the handler
  // half-way, to be stopped a second time after fg.
  sigaddset(&action.sa_mask, SIGTTOU);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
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
  for (int signal : kTerminationSignals) install(signal, onTermination);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, onTermination);
  for (int signal : kCrashSignals) install(signal, onCrash);
  // A reader that went away is a write error for the writer to report, not an end.
  std::signal(SIGPIPE, SIG_IGN);
  // Output the stop interrupts goes on where it was.
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(restoreAtExit);
    atExitInstalled = true;
  }
}

void restoreTerminal() {
  if (armed.exchange(0) != 1) return;
  leaveScreen();
  giveBackStderr();
  askForSizeBack();
}

void suspendLikeTheTerminal() {
  // The program thread holds the signal open, so it takes it as kill returns and stays
  // stopped in the handler until continued. Alone in an orphaned group (started by the
  // terminal itself, with no shell to go back to) the stop is refused, as the terminal's
  // own character would be: the screen is drawn again and the program goes on.
  if (kill(0, SIGTSTP) != 0) raise(SIGTSTP);
}

void holdJobControlSignals() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  sigaddset(&held, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

unsigned terminalResumeCount() {
  return resumes.load();
}

double suspendedSeconds() {
  long long total = suspendedNanoseconds.load();
  const long long begun = stopBegunAt.load();
  if (begun != 0) total += std::max(0LL, steadyNanoseconds() - begun);
  return static_cast<double>(total) * 1e-9;
}

void terminalRestoredByLibrary() {
  if (armed.exchange(0) != 1) return;
  restoreSettings();
  giveBackStderr();
  askForSizeBack();
}

}  // namespace rhythmate::host
