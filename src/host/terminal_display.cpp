#define NCURSES_NOMACROS
#include "host/terminal_display.h"

#include <curses.h>

#include <algorithm>
#include <cwchar>

#include "host/real_time_source.h"
#include "platform/cp437.h"

namespace rhythmate::host {
namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
// Host notices: black on light grey, like a status line.
constexpr std::uint16_t kNoticeAttribute = 0x70;

}  // namespace

ScreenPlacement placeScreen(int terminalRows, int terminalColumns, int screenRows,
                            int screenColumns) {
  ScreenPlacement place;
  // When the screen does not fit, the other fields keep their zeros. A 25x40 screen in a terminal
  // of 30 rows and 100 columns gets top 2 and left 30, and row 27 is free for notices. An odd
  // spare row falls below the screen.
  place.fits = terminalRows >= screenRows && terminalColumns >= screenColumns;
  if (!place.fits) return place;
  place.top = (terminalRows - screenRows) / 2;
  place.left = (terminalColumns - screenColumns) / 2;
  place.noticeRowFree = place.top + screenRows < terminalRows;
  return place;
}

std::string tooSmallNotice(int screenColumns, int screenRows) {
  return "RHYTHMATE needs a terminal of at least " + std::to_string(screenColumns) + "x" +
         std::to_string(screenRows);
}

TerminalDisplay::TerminalDisplay(TerminalSession& session) : session_(session) {
  for (int code = 0; code < 256; ++code) {
    const auto cp = static_cast<std::uint8_t>(code);
    wchar_t glyph = static_cast<unsigned char>(asciiOfCp437(cp));
    if (session_.utf8()) {
      const auto unicode = static_cast<wchar_t>(unicodeOfCp437(cp));
      // A glyph the terminal would not show one column wide keeps its ASCII stand-in, so
      // the columns stay where the page expects them.
      if (wcwidth(unicode) == 1) glyph = unicode;
    }
    if (glyph < 0x20 || glyph == 0x7F) glyph = L'?';
    glyphs_[static_cast<std::size_t>(code)] = glyph;
  }
}

double TerminalDisplay::now() {
  return static_cast<double>(monotonicNanoseconds()) * 1e-9;
}

void TerminalDisplay::present(const ScreenView& view) {
  if (view.cells == nullptr || view.rows <= 0 || view.columns <= 0) return;
  if (view.columns != columns_ || view.rows != rows_) fullRedraw_ = true;
  columns_ = view.columns;
  rows_ = view.rows;
  cells_.assign(view.cells, view.cells + static_cast<std::size_t>(rows_ * columns_));
  cursorRow_ = view.cursorRow;
  cursorColumn_ = view.cursorColumn;
  cursorVisible_ = view.cursorVisible;
  drawScreen();
}

void TerminalDisplay::bell() {
  // A paste of thousands of refused keys rings once per moment, not thousands of times.
  const double at = now();
  // A suppressed bell leaves lastBell_ alone, so a steady stream still rings every 0.05 seconds.
  if (at < lastBell_ + kBellGap) return;
  lastBell_ = at;
  beep();
}

void TerminalDisplay::hostNotice(std::string_view text) {
  notice_ = cp437(text);
  // The time starts only when drawNotice() runs, so a notice given before the first page, or while
  // the terminal is too small, still gets its full time.
  noticeUntil_ = 0;
  noticeDrawn_ = false;
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::redraw() {
  fullRedraw_ = true;
  // fullRedraw_ drops this class's record of the terminal; clearok() makes curses drop its own and
  // repaint everything at the next refresh.
  clearok(curscr, TRUE);
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::tick() {
  if (notice_.empty() || noticeUntil_ == 0 || now() < noticeUntil_) return;
  notice_.clear();
  noticeUntil_ = 0;
  noticeDrawn_ = false;
  if (noticeOutsideRow_ >= 0 && noticeOutsideRow_ < LINES) {
    move(noticeOutsideRow_, 0);
    clrtoeol();
  }
  noticeOutsideRow_ = -1;
  noticeOverRow25_ = false;
  clearPending_ = true;  // the notice's row below the screen was cleared
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::drawScreen() {
  const ScreenPlacement place = placeScreen(LINES, COLS, rows_, columns_);
  if (!place.fits) {
    erase();
    const std::string text = tooSmallNotice(columns_, rows_);
    // A narrow terminal still shows the whole notice, broken over as many rows as it needs.
    const std::size_t width = static_cast<std::size_t>(COLS > 0 ? COLS : 1);
    for (std::size_t start = 0, row = 0;
         start < text.size() && row < static_cast<std::size_t>(LINES); start += width, ++row) {
      mvaddnstr(static_cast<int>(row), 0, text.c_str() + start, static_cast<int>(width));
    }
    if (cursorShown_ != 0) cursorShown_ = curs_set(0) == ERR ? -1 : 0;
    refresh();
    fullRedraw_ = true;
    noticeOutsideRow_ = -1;
    noticeDrawn_ = false;
    return;
  }
  if (fullRedraw_) {
    erase();
    clearPending_ = true;
    drawn_.assign(cells_.size(), kUnknown);
    noticeOutsideRow_ = -1;
    noticeDrawn_ = false;
    fullRedraw_ = false;
  }

  const bool noticeShown = !notice_.empty();
  const bool overRow25 = noticeShown && !place.noticeRowFree;
  if (noticeOverRow25_ && !overRow25) {
    // Row 25 was covered: it comes back now.
    for (int column = 0; column < columns_; ++column) {
      drawn_[static_cast<std::size_t>((rows_ - 1) * columns_ + column)] = kUnknown;
    }
  }
  noticeOverRow25_ = overRow25;

  bool changed = false;
  for (int row = 0; row < rows_; ++row) {
    if (overRow25 && row == rows_ - 1) continue;
    for (int column = 0; column < columns_; ++column) {
      const auto index = static_cast<std::size_t>(row * columns_ + column);
      if (drawn_[index] == cells_[index]) continue;
      drawCell(place.top + row, place.left + column, cells_[index]);
      drawn_[index] = cells_[index];
      changed = true;
    }
  }
  // The notice stays on the terminal until it is erased: nothing else draws over it.
  if (noticeShown && !noticeDrawn_) {
    drawNotice(place);
    changed = true;
  }
  changed = placeCursor(place) || changed;
  // Curses is refreshed only when the terminal has something new to show.
  if (changed || clearPending_) refresh();
  clearPending_ = false;
}

void TerminalDisplay::drawCell(int row, int column, std::uint16_t cell) {
  const auto code = static_cast<std::uint8_t>(cell & 0xFF);
  const auto attribute = static_cast<std::uint8_t>(cell >> 8);
  const wchar_t text[2] = {glyphs_[code], L'\0'};
  cchar_t character;
  setcchar(&character, text, static_cast<attr_t>(session_.attributesFor(attribute)),
           session_.pairFor(attribute & 15, (attribute >> 4) & 7), nullptr);
  // The bottom-right cell reports an error (the cursor cannot move on), but is drawn.
  mvadd_wch(row, column, &character);
}

void TerminalDisplay::drawNotice(const ScreenPlacement& place) {
  if (noticeUntil_ == 0) noticeUntil_ = now() + kNoticeSeconds;
  noticeDrawn_ = true;
  const int row = place.noticeRowFree ? LINES - 1 : place.top + rows_ - 1;
  if (noticeOutsideRow_ >= 0 && noticeOutsideRow_ != row) {
    move(noticeOutsideRow_, 0);
    clrtoeol();
  }
  noticeOutsideRow_ = place.noticeRowFree ? row : -1;
  // Over row 25 the notice keeps to the screen's width; below the screen it may use the
  // terminal's whole row when it is longer.
  int width = columns_;
  int left = place.left;
  if (place.noticeRowFree && static_cast<int>(notice_.size()) > width) {
    width = std::min(static_cast<int>(notice_.size()), COLS);
    left = std::max(0, std::min(left, COLS - width));
  }
  for (int column = 0; column < width && left + column < COLS; ++column) {
    const auto code = static_cast<std::size_t>(column) < notice_.size()
                          ? static_cast<std::uint8_t>(notice_[static_cast<std::size_t>(column)])
                          : static_cast<std::uint8_t>(' ');
    drawCell(row, left + column, static_cast<std::uint16_t>(code | kNoticeAttribute << 8));
  }
}

bool TerminalDisplay::placeCursor(const ScreenPlacement& place) {
  const bool show = cursorVisible_ && cursorRow_ >= 1 && cursorRow_ <= rows_ &&
                    cursorColumn_ >= 1 && cursorColumn_ <= columns_;
  // One number stands for position and visibility: row 1, column 1 of a screen placed at 2, 30
  // gives 2030, and a hidden cursor -1. Cursor positions count from 1, terminal ones from 0.
  const int at = show ? (place.top + cursorRow_ - 1) * 1000 + place.left + cursorColumn_ - 1 : -1;
  const bool moved = at != cursorAt_;
  cursorAt_ = at;
  if (show) {
    // With leaveok off, refresh() puts the terminal's cursor where move() left it; while hidden,
    // curses may leave it anywhere.
    leaveok(stdscr, FALSE);
    move(place.top + cursorRow_ - 1, place.left + cursorColumn_ - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  const int wanted = show ? 1 : 0;
  if (cursorShown_ != wanted) cursorShown_ = curs_set(wanted) == ERR ? -1 : wanted;
  return moved;
}

}  // namespace rhythmate::host
