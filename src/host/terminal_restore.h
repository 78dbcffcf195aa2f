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
// Library diagnostics must never land on the screen: stderr goes to /dev/null until the
// terminal is restored.
void silenceStandardError();
// SIGTERM, SIGHUP, SIGINT: restore and exit with 128 + the signal. SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL: restore and die of the signal as before. Also restores at exit().
// Install before the curses screen starts, so the screen library keeps its hands off them.
void installTerminalRestoreHandlers();
// Async-signal safe. Writes the exit sequence, sets the saved settings and gives stderr
// back. Does its work once; later calls do nothing.
void restoreTerminal();
// After the screen library has restored the terminal itself: only the saved settings and
// stderr are put back, and the signal handlers have nothing left to do.
void terminalRestoredByLibrary();

}  // namespace rhythmate::host
