// Puts the terminal back as the shell had it, on every way out of the program: the normal
// end, the general error handler, a termination signal and a crash.
//
// The state lives in static storage because the signal handlers need it; everything a
// handler does with it is async-signal safe (write of saved bytes, tcsetattr, dup2).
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
// Installs the signal handlers (host/signals.h) with the terminal's restore as their way
// out, and its screen left to the shell while the job is stopped. Install before the curses
// screen starts, so the screen library keeps its hands off them.
void installTerminalRestoreHandlers();
// Async-signal safe. Writes the exit sequence, sets the saved settings and gives stderr
// back, then asks for the window size back. Does its work once; later calls do nothing.
void restoreTerminal();
// After the screen library has restored the terminal itself: only the saved settings,
// stderr and the window size are put back, and the signal handlers have nothing left to do.
void terminalRestoredByLibrary();

}  // namespace rhythmate::host
