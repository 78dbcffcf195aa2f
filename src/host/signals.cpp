#include "host/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace rhythmate::host {
namespace {

// Set before the handlers are installed; read by them (lock-free, so async-signal safe).
std::atomic<void (*)()> restoreAction{nullptr};
std::atomic<void (*)()> leaveForStopAction{nullptr};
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

void restore() {
  if (void (*action)() = restoreAction.load()) action();
}

void onTermination(int signal) {
  const int savedErrno = errno;
  restore();
  errno = savedErrno;
  _exit(128 + signal);
}

void onCrash(int signal) {
  restore();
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
  if (void (*leave)() = leaveForStopAction.load()) leave();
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
  restore();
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

void installSignalHandlers(SignalActions actions) {
  restoreAction.store(actions.restore);
  leaveForStopAction.store(actions.leaveForStop);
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

unsigned resumeCount() {
  return resumes.load();
}

double suspendedSeconds() {
  long long total = suspendedNanoseconds.load();
  const long long begun = stopBegunAt.load();
  if (begun != 0) total += std::max(0LL, steadyNanoseconds() - begun);
  return static_cast<double>(total) * 1e-9;
}

}  // namespace rhythmate::host
