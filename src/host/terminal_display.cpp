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
  place.fits = terminalRows >= screenRows && terminalColumns >= screenColumns;
  if (!place.fits) return place;
  place.top = (terminalRows - screenRows) / 2;
  place.left = (terminalColumns - screenColumns) / 2;
  place.noticeRowFree = place.top + screenRows < terminalRows;
  return place;
}

std::vector<std::string> wrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const auto limit = static_cast<std::size_t>(width);
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    std::size_t end = std::min(text.size(), at + limit);
    if (end < text.size() && text[end] != ' ') {
      // Back to the last blank of the line, unless the word fills it all.
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string_view::npos && blank > at) end = blank;
    }
    std::string_view line = text.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    at = end;
  }
  return lines;
}

NoticeLayout placeNotice(const ScreenPlacement& place, int terminalRows, int terminalColumns,
                         int screenRows, int screenColumns, std::string_view notice) {
  NoticeLayout layout;
  const int rowsBelow = terminalRows - (place.top + screenRows);
  if (rowsBelow > 0) {
    layout.lines = wrapText(notice, terminalColumns);
    if (static_cast<int>(layout.lines.size()) <= rowsBelow) {
      int longest = 0;
      for (const std::string& line : layout.lines) {
        longest = std::max(longest, static_cast<int>(line.size()));
      }
      layout.width = std::max(screenColumns, longest);
      layout.left = std::max(0, std::min(place.left, terminalColumns - layout.width));
      layout.width = std::min(layout.width, terminalColumns);
      layout.top = terminalRows - static_cast<int>(layout.lines.size());
      return layout;
    }
  }
  layout.lines = wrapText(notice, screenColumns);
  if (static_cast<int>(layout.lines.size()) > screenRows) layout.lines.resize(screenRows);
  layout.coveredScreenRows = static_cast<int>(layout.lines.size());
  layout.width = screenColumns;
  layout.left = place.left;
  layout.top = place.top + screenRows - layout.coveredScreenRows;
  return layout;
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
  if (at < lastBell_ + kBellGap) return;
  lastBell_ = at;
  beep();
}

void TerminalDisplay::hostNotice(std::string_view text) {
  notice_ = cp437(text);
  noticeUntil_ = 0;
  noticeDrawn_ = false;
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::redraw() {
  fullRedraw_ = true;
  clearok(curscr, TRUE);
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::tick() {
  if (notice_.empty() || noticeUntil_ == 0 || now() < noticeUntil_) return;
  notice_.clear();
  noticeUntil_ = 0;
  noticeDrawn_ = false;
  clearNoticeOutside();
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::clearNoticeOutside() {
  for (int row = noticeOutsideTop_; row >= 0 && row < noticeOutsideTop_ + noticeOutsideRows_;
       ++row) {
    if (row >= LINES) break;
    move(row, 0);
    clrtoeol();
  }
  noticeOutsideTop_ = -1;
  noticeOutsideRows_ = 0;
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
    noticeOutsideTop_ = -1;
    noticeOutsideRows_ = 0;
    noticeDrawn_ = false;
    return;
  }
  if (fullRedraw_) {
    erase();
    drawn_.assign(cells_.size(), kUnknown);
    noticeOutsideTop_ = -1;
    noticeOutsideRows_ = 0;
    noticeDrawn_ = false;
    fullRedraw_ = false;
  }

  const bool noticeShown = !notice_.empty();
  NoticeLayout layout;
  if (noticeShown) layout = placeNotice(place, LINES, COLS, rows_, columns_, notice_);
  const int covers = layout.coveredScreenRows;
  if (covers < noticeCovers_) {
    // Rows the notice covered come back now.
    for (int row = rows_ - noticeCovers_; row < rows_ - covers; ++row) {
      for (int column = 0; column < columns_; ++column) {
        drawn_[static_cast<std::size_t>(row * columns_ + column)] = kUnknown;
      }
    }
  }
  if (covers != noticeCovers_) noticeDrawn_ = false;
  noticeCovers_ = covers;

  for (int row = 0; row < rows_; ++row) {
    if (row >= rows_ - covers) continue;
    for (int column = 0; column < columns_; ++column) {
      const auto index = static_cast<std::size_t>(row * columns_ + column);
      if (drawn_[index] == cells_[index]) continue;
      drawCell(place.top + row, place.left + column, cells_[index]);
      drawn_[index] = cells_[index];
    }
  }
  // The notice stays on the terminal until it is erased: nothing else draws over it.
  if (noticeShown && !noticeDrawn_) drawNotice(layout);
  placeCursor(place);
  refresh();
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

void TerminalDisplay::drawNotice(const NoticeLayout& layout) {
  if (noticeUntil_ == 0) noticeUntil_ = now() + kNoticeSeconds;
  noticeDrawn_ = true;
  clearNoticeOutside();
  if (layout.coveredScreenRows == 0) {
    noticeOutsideTop_ = layout.top;
    noticeOutsideRows_ = static_cast<int>(layout.lines.size());
  }
  for (std::size_t line = 0; line < layout.lines.size(); ++line) {
    const std::string& text = layout.lines[line];
    const int row = layout.top + static_cast<int>(line);
    for (int column = 0; column < layout.width && layout.left + column < COLS; ++column) {
      const auto code = static_cast<std::size_t>(column) < text.size()
                            ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column)])
                            : static_cast<std::uint8_t>(' ');
      drawCell(row, layout.left + column, static_cast<std::uint16_t>(code | kNoticeAttribute << 8));
    }
  }
}

void TerminalDisplay::placeCursor(const ScreenPlacement& place) {
  const bool show = cursorVisible_ && cursorRow_ >= 1 && cursorRow_ <= rows_ &&
                    cursorColumn_ >= 1 && cursorColumn_ <= columns_;
  if (show) {
    leaveok(stdscr, FALSE);
    move(place.top + cursorRow_ - 1, place.left + cursorColumn_ - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  const int wanted = show ? 1 : 0;
  if (cursorShown_ != wanted) cursorShown_ = curs_set(wanted) == ERR ? -1 : wanted;
}

}  // namespace rhythmate::host
