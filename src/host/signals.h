// The program's signals: every signal that ends the process runs one way out, which first
// puts back what the program changed outside itself (the terminal); a job-control stop is
// timed, so the clocks and the sound can leave it out; and the threads of the program's own
// leave the stops, continues and resizes to the program thread.
//
// The handlers keep their state in static storage; everything they do is async-signal safe.
#pragma once

namespace rhythmate::host {

// What the handlers do to the world outside the program, given by whoever changed it (the
// terminal restore). Both are async-signal safe; either may be null.
struct SignalActions {
  void (*restore)() = nullptr;       // on every way out; does its work once
  void (*leaveForStop)() = nullptr;  // before a SIGTSTP stop: the shell gets its terminal
};

// Every signal whose default action ends the process (SIGTERM, SIGHUP, SIGINT, SIGUSR1,
// SIGALRM, the real-time signals, ...): restore and exit with 128 + the signal. Those that
// dump core (SIGSEGV, SIGABRT, SIGQUIT, SIGXCPU, ...): restore and die of the signal as
// before. SIGPIPE is ignored (a write then fails). SIGTSTP leaves for the stop and is timed;
// SIGCONT counts a resume. Also restores at exit(). Install before the curses screen starts,
// so the screen library keeps its hands off them.
void installSignalHandlers(SignalActions actions);
// How many times the program has continued from a stop (SIGTSTP or SIGSTOP): a reader
// that sees it change sets the terminal modes again and draws the whole screen, or starts
// the sound anew. Async-signal safe.
unsigned resumeCount();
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

}  // namespace rhythmate::host
