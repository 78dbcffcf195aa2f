#include "host/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace rhythmate::host {
namespace {

// The child's actions write a letter each to this pipe, so the parent sees which ran and how
// often.
int actionsWritten = -1;
void restoreMarks() {
  [[maybe_unused]] const ssize_t n = write(actionsWritten, "r", 1);
}
void leaveMarks() {
  [[maybe_unused]] const ssize_t n = write(actionsWritten, "l", 1);
}

struct Outcome {
  int status = 0;      // as waitpid gives it
  std::string marks;   // the actions that ran, in order
  std::string report;  // what the child wrote after the marks, after a '|'
};

// Runs `body` in a child with the handlers installed; the child's own process group keeps
// it from being an orphan, so a stop stops it. A stopped child is continued. An alarm ends
// a child that hangs (as a termination signal, which the outcome then shows).
template <typename Body>
Outcome runInChild(Body body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    actionsWritten = fds[1];
    setpgid(0, 0);
    installSignalHandlers(SignalActions{restoreMarks, leaveMarks});
    alarm(10);
    body();
    _exit(0);
  }
  close(fds[1]);
  Outcome outcome;
  int status = 0;
  while (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) kill(child, SIGCONT);
  outcome.status = status;
  char bytes[64];
  std::string all;
  for (ssize_t got; (got = read(fds[0], bytes, sizeof bytes)) > 0;) all.append(bytes, got);
  close(fds[0]);
  const auto bar = all.find('|');
  outcome.marks = all.substr(0, bar);
  if (bar != std::string::npos) outcome.report = all.substr(bar + 1);
  return outcome;
}

TEST(Signals, EveryEndingSignalRestoresOnceAndExitsWith128PlusTheSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGRTMIN, SIGRTMAX}) {
    const Outcome outcome = runInChild([signal] { raise(signal); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << signal;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 128 + signal);
    EXPECT_EQ(outcome.marks, "r") << signal;
  }
}

TEST(Signals, ACrashRestoresOnceAndDiesOfItsSignal) {
  for (const int signal : {SIGABRT, SIGQUIT}) {
    const Outcome outcome = runInChild([signal] { raise(signal); });
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << signal;
    EXPECT_EQ(WTERMSIG(outcome.status), signal);
    EXPECT_EQ(outcome.marks, "r") << signal;
  }
}

TEST(Signals, ExitRestoresOnceAndABrokenPipeIsOnlyAWriteError) {
  const Outcome outcome = runInChild([] {
    raise(SIGPIPE);
    std::exit(3);
  });
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(WEXITSTATUS(outcome.status), 3);
  EXPECT_EQ(outcome.marks, "r");
}

TEST(Signals, AStopLeavesTheTerminalAndIsTimedAndCounted) {
  const Outcome outcome = runInChild([] {
    TimedStops stops;
    const unsigned resumesBefore = resumeCount();
    raise(SIGTSTP);  // the parent continues it
    const double stopped = stops.take();
    const std::string report =
        std::string("|resumes ") + std::to_string(resumeCount() - resumesBefore) +
        (stopped > 0 ? " timed" : " untimed") + (stops.take() == 0 ? " once" : " twice");
    [[maybe_unused]] const ssize_t n = write(actionsWritten, report.data(), report.size());
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
  EXPECT_EQ(outcome.marks, "l") << "the terminal is left for the stop, not restored";
  // The stop's own handler and the continue's each count a resume.
  EXPECT_EQ(outcome.report, "resumes 2 timed once");
}

}  // namespace
}  // namespace rhythmate::host
