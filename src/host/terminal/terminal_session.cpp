#define NCURSES_NOMACROS
#include "host/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/terminal/terminal_restore.h"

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
  return TerminalSession::capability(name);
}

// In a direct-colour description the values below 8 still name the palette's first
// colours: the darkest blue step stands for black.
constexpr int kLowestDirectColour = 8;
constexpr int kDirectColours = 1 << 24;

// Is the terminal unusable for a screen of fixed rows: no terminal description, or no way
// to put the cursor at a row and column (TERM=dumb)? Returns the reason, or "".
std::string unusableTerminal() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    return status == 0 ? "is not known to this system" : "has no terminal description";
  }
  const bool addressable = !capability("cup").empty();
  del_curterm(cur_term);
  return addressable ? "" : "cannot move the cursor";
}

}  // namespace

std::string TerminalSession::capability(const char* name) {
  const char* value = tigetstr(name);
  // curses answers (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): that answer is compared, never followed
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

int terminalColourOf(int pcColour, ColourDepth depth) {
  pcColour &= 15;
  const Rgb& c = kPcPalette[pcColour];
  switch (depth) {
    case ColourDepth::Direct:
      return std::max(kLowestDirectColour, c.red << 16 | c.green << 8 | c.blue);
    case ColourDepth::Palette256:
      return nearestXtermColour(c);
    case ColourDepth::Sixteen:
      return kAnsiOfPc[pcColour];
    case ColourDepth::Eight:
      return kAnsiOfPc[pcColour & 7];
    case ColourDepth::None:
      break;
  }
  return 0;
}

TerminalSession::TerminalSession() {
  // Only the character set comes from the locale: numbers are always formatted the same.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  inputFd_ = STDIN_FILENO;

  // The screen is drawn at fixed rows and columns; a terminal that cannot place the cursor
  // would show it as one garbled line.
  if (const std::string reason = unusableTerminal(); !reason.empty()) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("rhythmate: this terminal (TERM=") + (term ? term : "") +
                             ") " + reason + "; run it in a terminal such as xterm");
  }

  winsize size{};
  sizeKnown_ = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;

  saveTerminalSettings(STDOUT_FILENO);
  // Installed before curses starts: curses then finds a stop handler of the program's and
  // leaves the stop signal alone, instead of blocking and unblocking it around every refresh.
  installTerminalRestoreHandlers();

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

void TerminalSession::sendToTerminal(std::string_view bytes) {
  if (ended_) return;
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalSession::resume() {
  if (ended_) return;
  // The shell had the terminal: leave the screen as curses knows it, and the next refresh
  // enters it again with raw mode, the keypad mode and the alternate screen.
  endwin();
  clearok(curscr, TRUE);
}

void TerminalSession::startColours() {
  if (!has_colors() || start_color() == ERR) {
    depth_ = ColourDepth::None;
    return;
  }
  if (COLORS >= kDirectColours) {
    depth_ = ColourDepth::Direct;
  } else if (COLORS >= 256) {
    depth_ = ColourDepth::Palette256;
  } else if (COLORS >= 16) {
    depth_ = ColourDepth::Sixteen;
  } else {
    depth_ = ColourDepth::Eight;
  }
}

int TerminalSession::pairFor(int foreground, int background) {
  if (depth_ == ColourDepth::None) return 0;
  foreground &= 15;
  background &= 7;
  if (depth_ == ColourDepth::Eight) foreground &= 7;
  int& pair =
      pairs_[static_cast<std::size_t>(foreground) * 8 + static_cast<std::size_t>(background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    if (init_extended_pair(nextPair_, terminalColourOf(foreground, depth_),
                           terminalColourOf(background, depth_)) != ERR) {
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
