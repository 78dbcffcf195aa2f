// Puts the terminal back as the shell had it, on every way out of the program: the normal
// end, the general error handler, a termination signal and a crash.
//
// The state lives in static storage because the signal handlers need it; everything a
// handler does is async-signal safe (write of saved bytes, tcsetattr, dup2, _exit).
#pragma once

#include <string_view>

namespace rhythmate::host {

// Remembers the terminal settings of fd (before the program changes them).
void saveTerminalSettings(int fd);
// The bytes that leave the program's screen mode: attributes off, cursor shown, keypad
// back in its local mode, the alternate screen left. Longer sequences are cut short.
void setTerminalExitSequence(std::string_view bytes);
// The request that gives the terminal window back the size it had (the program asked it to
// grow), sent last on the way out, once the terminal is otherwise as the shell had it. ""
// when nothing is to be asked.
void setTerminalSizeRestore(std::string_view request);
// Library diagnostics must never land on the screen: stderr goes to /dev/null until the
// terminal is restored.
void silenceStandardError();
// Every signal whose default action ends the process (SIGTERM, SIGHUP, SIGINT, SIGUSR1,
// SIGALRM, the real-time signals, ...): restore and exit with 128 + the signal. Those that
// dump core (SIGSEGV, SIGABRT, SIGQUIT, SIGXCPU, ...): restore and die of the signal as
// before. SIGPIPE is ignored (a write then fails). SIGTSTP gives the shell its terminal
// while the job is stopped; SIGCONT marks the terminal for setting up again. Also restores
// at exit(). Install before the curses screen starts, so the screen library keeps its
// hands off them.
void installTerminalRestoreHandlers();
// How many times the program has continued from a stop (SIGTSTP or SIGSTOP): a reader
// that sees it change sets the terminal modes again and draws the whole screen, or starts
// the sound anew. Async-signal safe.
unsigned terminalResumeCount();
// Seconds the program has spent stopped by SIGTSTP so far, timed by its handler (a SIGSTOP
// cannot be caught, so it is not in here). A stop the handler has not yet timed counts
// until now: a thread that runs first after a continue already sees it. It may read a few
// microseconds more than the handler's timing then; a reader keeps the larger figure.
// Async-signal safe.
double suspendedSeconds();

// The timed stops as one reader takes them: each reader leaves every stop out once.
class TimedStops {
 public:
  TimedStops() : seen_(suspendedSeconds()) {}
  // Stops before now are not taken.
  void reset() { seen_ = suspendedSeconds(); }
  // Seconds stopped since the last take (0: none).
  double take() {
    const double suspended = suspendedSeconds();
    if (suspended <= seen_) return 0;
    const double stopped = suspended - seen_;
    seen_ = suspended;
    return stopped;
  }

 private:
  double seen_;  // seconds of stops taken so far
};
// Called first on every thread of the program's own other than the program thread (and
// around the sound library's making of its threads): a stop, a continue and a resize are
// then always taken by the program thread, which draws the screen and reads the keys, and
// a continue cuts its wait short so the terminal is set up again at once.
void holdJobControlSignals();
// Ctrl+Z typed (in raw mode it arrives as a byte): the job is stopped as the terminal's own
// suspend character would stop it, by SIGTSTP to the whole process group, and so goes the
// way of a stop from outside.
void suspendLikeTheTerminal();
// Async-signal safe. Writes the exit sequence, sets the saved settings and gives stderr
// back, then asks for the window size back. Does its work once; later calls do nothing.
void restoreTerminal();
// After the screen library has restored the terminal itself: only the saved settings,
// stderr and the window size are put back, and the signal handlers have nothing left to do.
void terminalRestoredByLibrary();

}  // namespace rhythmate::host
