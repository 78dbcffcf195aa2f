#define NCURSES_NOMACROS
#include "host/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/terminal_restore.h"

namespace rhythmate::host {
namespace {

struct Rgb {
  int red, green, blue;
};

// The adapter's 16 colours.
constexpr Rgb kPcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The ANSI colour number of each adapter colour (the PC counts blue as 1, ANSI red as 1).
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The xterm 256-colour palette above the first 16: a 6x6x6 cube and a grey ramp.
Rgb xtermColour(int index) {
  if (index >= 232) {
    const int level = 8 + 10 * (index - 232);
    return {level, level, level};
  }
  static constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return {kCube[cube / 36], kCube[(cube / 6) % 6], kCube[cube % 6]};
}

int nearestXtermColour(Rgb colour) {
  int best = 16;
  long bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    const Rgb candidate = xtermColour(index);
    const long dr = candidate.red - colour.red, dg = candidate.green - colour.green,
               db = candidate.blue - colour.blue;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// Colour numbers 16..31 carry the exact adapter hues when the terminal lets us set them.
constexpr int kFirstOwnColour = 16;

// A stop signal stops the program as it would any program. Curses installs its own handler
// only where it finds the default one, and then blocks and unblocks the stop signal around
// every refresh (two system calls each time); with this one in place it leaves it alone.
void onSuspend(int) {
  const int savedErrno = errno;
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
  std::signal(SIGTSTP, onSuspend);
  errno = savedErrno;
}

void installSuspendDisposition() {
  struct sigaction action {};
  action.sa_handler = onSuspend;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

TerminalSession::TerminalSession() {
  // Only the character set comes from the locale: numbers are always formatted the same.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  inputFd_ = STDIN_FILENO;

  saveTerminalSettings(STDOUT_FILENO);
  installTerminalRestoreHandlers();
  installSuspendDisposition();

  // The size comes from the terminal itself. LINES or COLUMNS in the environment would fix
  // it for good (a resize would go unseen), so they are dropped first.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  use_env(TRUE);
  use_tioctl(TRUE);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    terminalRestoredByLibrary();
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("rhythmate: cannot use this terminal (TERM=") +
                             (term ? term : "") + ")");
  }
  set_term(screen);

  // Curses never waits inside a read for the rest of an escape sequence: the key source
  // tells a lone ESC by a timeout of its own that the idle wait sleeps out.
  set_escdelay(0);
  // No look for typed keys (a zero-timeout poll) in the middle of every refresh.
  typeahead(-1);
  nonl();
  raw();
  noecho();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  curs_set(0);
  // Until the screen has once come back from endwin, ncurses sends its output at every
  // cursor jump, so one screen reaches the terminal in dozens of pieces and a flip of the
  // pendulum shows half done. One round trip now makes every refresh a single write.
  endwin();
  refresh();
  startColours();

  std::string exitSequence = capability("sgr0") + capability("cnorm") + capability("rmkx");
  if (coloursChanged_) exitSequence += capability("oc");
  exitSequence += capability("rmcup");
  setTerminalExitSequence(exitSequence);

  silenceStandardError();
}

TerminalSession::~TerminalSession() {
  end();
}

void TerminalSession::end() {
  if (ended_) return;
  ended_ = true;
  curs_set(1);
  endwin();
  std::fflush(stdout);
  terminalRestoredByLibrary();
}

void TerminalSession::startColours() {
  if (!has_colors() || start_color() == ERR) {
    depth_ = ColourDepth::None;
    return;
  }
  if (COLORS >= 256) {
    depth_ = ColourDepth::Palette256;
    if (can_change_color() && COLORS >= kFirstOwnColour + 16) {
      bool allSet = true;
      for (int i = 0; i < 16; ++i) {
        const Rgb& c = kPcPalette[i];
        allSet = init_color(static_cast<short>(kFirstOwnColour + i),
                            static_cast<short>(c.red * 1000 / 255),
                            static_cast<short>(c.green * 1000 / 255),
                            static_cast<short>(c.blue * 1000 / 255)) != ERR &&
                 allSet;
      }
      coloursChanged_ = allSet;
    }
  } else if (COLORS >= 16) {
    depth_ = ColourDepth::Sixteen;
  } else {
    depth_ = ColourDepth::Eight;
  }
}

int TerminalSession::terminalColour(int pcColour) const {
  pcColour &= 15;
  switch (depth_) {
    case ColourDepth::Palette256:
      return coloursChanged_ ? kFirstOwnColour + pcColour
                             : nearestXtermColour(kPcPalette[pcColour]);
    case ColourDepth::Sixteen:
      return kAnsiOfPc[pcColour];
    case ColourDepth::Eight:
      return kAnsiOfPc[pcColour & 7];
    case ColourDepth::None:
      break;
  }
  return 0;
}

short TerminalSession::pairFor(int foreground, int background) {
  if (depth_ == ColourDepth::None) return 0;
  foreground &= 15;
  background &= 7;
  if (depth_ == ColourDepth::Eight) foreground &= 7;
  short& pair = pairs_[foreground * 8 + background];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    if (init_pair(nextPair_, static_cast<short>(terminalColour(foreground)),
                  static_cast<short>(terminalColour(background))) != ERR) {
      pair = nextPair_++;
    }
  }
  return pair;
}

unsigned long TerminalSession::attributesFor(std::uint8_t attribute) const {
  unsigned long attributes = A_NORMAL;
  if (attribute & 0x80) attributes |= A_BLINK;
  const bool bright = attribute & 0x08;
  switch (depth_) {
    case ColourDepth::Eight:
      if (bright) attributes |= A_BOLD;
      break;
    case ColourDepth::None:
      if (bright) attributes |= A_BOLD;
      if ((attribute & 0x70) != 0) attributes |= A_REVERSE;
      break;
    default:
      break;
  }
  return attributes;
}

}  // namespace rhythmate::host
