/*
 * Turns a page of character and attribute cells into curses output centred on the terminal. The
 * constructor settles one glyph for each character code; present() then keeps a copy of the page,
 * and later redraws, notices and timeouts draw from that copy through drawScreen(). There the page
 * is placed first: if it does not fit, drawTooSmall() takes over, else the changed cells, the
 * notice and the cursor follow in that order, with one refresh at the end. Before the first
 * present() the copy is empty and no page or notice is drawn.
 */
#define NCURSES_NOMACROS
#include "host/terminal/terminal_display.h"

#include <curses.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "host/real_time_source.h"
#include "host/terminal/terminal_restore.h"
#include "platform/cp437.h"

namespace rhythmate::host {
namespace {

constexpr std::uint8_t kHalf = 0xAB;  // "½"

// The VT100 line-drawing letter of each box and block character. The set has single lines
// only: a double or mixed line is drawn with the single line of the same shape, which still
// reads as the box it belongs to.
// clang-format off
char lineDrawingLetterOf(std::uint8_t code) {
  switch (code) {
    case 0xC4: case 0xCD: return 'q';                                   // ─ ═
    case 0xB3: case 0xBA: return 'x';                                   // │ ║
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';             // ┌ ╔ ╒ ╓
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';             // ┐ ╗ ╕ ╖
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';             // └ ╚ ╘ ╙
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';             // ┘ ╝ ╛ ╜
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';             // ├ ╠ ╞ ╟
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';             // ┤ ╣ ╡ ╢
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';             // ┬ ╦ ╤ ╥
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';             // ┴ ╩ ╧ ╨
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return 'n';             // ┼ ╬ ╪ ╫
    case 0xDB: return '0';                                              // █
    case 0xB1: return 'a';                                              // ▒
    case 0xB0: return 'h';                                              // ░
    case 0xF8: return 'f';                                              // °
    case 0xF1: return 'g';                                              // ±
    case 0xF9: case 0xFA: return '~';                                   // ∙ ·
    case 0xF3: return 'y';                                              // ≤
    case 0xF2: return 'z';                                              // ≥
    case 0xE3: return '{';                                              // π
    case 0x9C: return '}';                                              // £
    case 0x04: return '`';                                              // ♦
    case 0x1A: return '+';                                              // →
    case 0x1B: return ',';                                              // ←
    case 0x18: return '-';                                              // ↑
    case 0x19: return '.';                                              // ↓
    // Zero tells glyphOf() that the code has no letter. The full block's letter is the character
    // '0', which is not zero, so the two cannot be mixed up.
    default: return 0;
  }
}
// clang-format on

bool localeCanShow(wchar_t character) {
  // wcrtomb() returns -1 for a character the locale's encoding lacks. The width must be exactly 1:
  // a character two columns wide would push the rest of its row aside, and an unprintable one
  // gives -1.
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, character, &state) != static_cast<std::size_t>(-1) &&
         wcwidth(character) == 1;
}
// Host notices: black on light grey, like a status line.
constexpr std::uint16_t kNoticeAttribute = 0x70;

}  // namespace

ScreenPlacement placeScreen(int terminalRows, int terminalColumns, int screenRows,
                            int screenColumns) {
  ScreenPlacement place;
  place.fits = terminalRows >= screenRows && terminalColumns >= screenColumns;
  if (!place.fits) return place;
  // Halves are rounded down, so an odd spare row or column goes below or to the right: 25 rows by
  // 80 columns in a terminal of 30 by 100 get top 2 and left 10, with three rows free below.
  place.top = (terminalRows - screenRows) / 2;
  place.left = (terminalColumns - screenColumns) / 2;
  place.noticeRowFree = place.top + screenRows < terminalRows;
  return place;
}

std::string tooSmallNotice(int screenColumns, int screenRows, int terminalColumns,
                           int terminalRows) {
  return "RHYTHMATE needs a terminal of at least " + std::to_string(screenColumns) + "x" +
         std::to_string(screenRows) + "; this one is " + std::to_string(terminalColumns) + "x" +
         std::to_string(terminalRows) + ". Make it larger, or press Ctrl+C to quit.";
}

bool showsNothing(const std::vector<std::uint16_t>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](std::uint16_t cell) {
    const auto code = static_cast<std::uint8_t>(cell & 0xFF);
    // With a blank character only the background can be seen, so the foreground and the blink bit
    // do not count: 0x0720 shows nothing, 0x1720 shows a blue cell.
    const bool blankCharacter = code == 0x00 || code == ' ' || code == 0xFF;
    return blankCharacter && ((cell >> 12) & 7) == 0;
  });
}

// Words gather in `row` until the next one, with its blank, would pass the limit. Runs of blanks
// shrink to one, and the rest of a cut word starts the next row: "one three" at width 4 gives
// "one", "thre" and "e".
std::vector<std::string> wrapWords(std::string_view text, int width) {
  std::vector<std::string> rows;
  // A limit of zero would take nothing off the word in the cutting loop below, which would then
  // never end.
  if (width < 1) width = 1;
  const auto limit = static_cast<std::size_t>(width);
  std::string row;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!row.empty() && row.size() + 1 + word.size() <= limit) {
      row += ' ';
      row += word;
      continue;
    }
    if (!row.empty()) rows.push_back(std::move(row));
    row.clear();
    while (word.size() > limit) {
      rows.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
    row = word;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

// The place below the screen is tried first, with the text wrapped to the whole terminal. If that
// takes more rows than are free, the text is wrapped anew to the screen's width, as the lines made
// for the terminal may be too long there.
NoticeLayout placeNotice(const ScreenPlacement& place, int terminalRows, int terminalColumns,
                         int screenRows, int screenColumns, std::string_view notice) {
  NoticeLayout layout;
  const int rowsBelow = terminalRows - (place.top + screenRows);
  if (rowsBelow > 0) {
    layout.lines = wrapWords(notice, terminalColumns);
    if (static_cast<int>(layout.lines.size()) <= rowsBelow) {
      int longest = 0;
      for (const std::string& line : layout.lines) {
        longest = std::max(longest, static_cast<int>(line.size()));
      }
      layout.width = std::max(screenColumns, longest);
      // Lines longer than the screen is wide move the notice left just far enough: with 100
      // terminal columns, the screen at left 10 and a longest line of 95, the notice starts at
      // column 5.
      layout.left = std::max(0, std::min(place.left, terminalColumns - layout.width));
      layout.width = std::min(layout.width, terminalColumns);
      layout.top = terminalRows - static_cast<int>(layout.lines.size());
      return layout;
    }
  }
  layout.lines = wrapWords(notice, screenColumns);
  // A notice with more lines than the screen has rows loses its last ones, so `top` never lies
  // above the screen.
  if (static_cast<int>(layout.lines.size()) > screenRows) layout.lines.resize(screenRows);
  layout.coveredScreenRows = static_cast<int>(layout.lines.size());
  layout.width = screenColumns;
  layout.left = place.left;
  layout.top = place.top + screenRows - layout.coveredScreenRows;
  return layout;
}

Glyph glyphOf(std::uint8_t code, bool utf8, std::string_view lineDrawingSet,
              bool (*localeShows)(wchar_t)) {
  Glyph glyph{static_cast<wchar_t>(static_cast<unsigned char>(asciiOfCp437(code))), false};
  const auto unicode = static_cast<wchar_t>(unicodeOfCp437(code));
  if (utf8) {
    // A glyph the terminal would not show one column wide keeps its ASCII stand-in, so
    // the columns stay where the page expects them.
    if (localeShows(unicode)) glyph.character = unicode;
  } else if (const char letter = lineDrawingLetterOf(code);
             letter != 0 && lineDrawingSet.find(letter) != std::string_view::npos) {
    glyph = {static_cast<wchar_t>(letter), true};
  } else if (unicode >= 0x80 && localeShows(unicode)) {
    glyph.character = unicode;
  }
  // A control character would not fill its cell: curses takes a newline or a tab as a movement.
  // The question mark keeps the column filled.
  if (!glyph.lineDrawing && (glyph.character < 0x20 || glyph.character == 0x7F)) {
    glyph.character = L'?';
  }
  return glyph;
}

std::string lineDrawingLetters(std::string_view acsc) {
  std::string letters;
  // acsc is a row of pairs, the VT100 letter first and the terminal's own character second, so
  // "qqxx" gives "qx". An odd character at the end is dropped.
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) letters.push_back(acsc[i]);
  return letters;
}

void spellHalves(std::vector<std::uint16_t>& cells, int columns) {
  // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty page.
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    if ((cells[i] & 0xFF) != kHalf || (cells[i + 1] & 0xFF) != ' ') continue;
    // The blank must be on the same row: at 40 columns, cell 39 ends its row and cell 40 begins
    // the next.
    if (columns > 0 && (i + 1) % static_cast<std::size_t>(columns) == 0) continue;  // row end
    cells[i] = static_cast<std::uint16_t>((cells[i] & 0xFF00) | '.');
    cells[i + 1] = static_cast<std::uint16_t>((cells[i + 1] & 0xFF00) | '5');
  }
}

TerminalDisplay::TerminalDisplay(TerminalSession& session)
    : session_(session), sizeRequest_(session.sizeKnown()) {
  const std::string acsc = session_.capability("acsc");
  // Without smacs the terminal cannot be switched to its line-drawing set, and the letters would
  // appear as plain text; an empty set keeps glyphOf() from choosing them.
  const std::string letters = session_.capability("smacs").empty() ? "" : lineDrawingLetters(acsc);
  for (int code = 0; code < 256; ++code) {
    glyphs_[static_cast<std::size_t>(code)] =
        glyphOf(static_cast<std::uint8_t>(code), session_.utf8(), letters, localeCanShow);
  }
  spellHalves_ = !glyphs_[kHalf].lineDrawing && glyphs_[kHalf].character != L'\u00BD';
}

double TerminalDisplay::now() {
  return static_cast<double>(monotonicNanoseconds()) * 1e-9;
}

void TerminalDisplay::present(const ScreenView& view) {
  if (view.cells == nullptr || view.rows <= 0 || view.columns <= 0) return;
  // drawn_ still has the old size here. The full redraw makes drawScreen() reset it before
  // update() reads cells by the new one.
  if (view.columns != columns_ || view.rows != rows_) fullRedraw_ = true;
  columns_ = view.columns;
  rows_ = view.rows;
  cells_.assign(view.cells, view.cells + static_cast<std::size_t>(rows_ * columns_));
  // Done on the copy before it is compared, so drawn_ records the cells as they are really drawn
  // and an unchanged page still costs no drawing.
  if (spellHalves_) spellHalves(cells_, columns_);
  cursorRow_ = view.cursorRow;
  cursorColumn_ = view.cursorColumn;
  cursorVisible_ = view.cursorVisible;
  drawScreen();
}

void TerminalDisplay::bell() {
  // A paste of thousands of refused keys rings once per moment, not thousands of times.
  const double at = now();
  // A bell that is dropped leaves lastBell_ alone, so a steady stream still rings about 20 times a
  // second instead of falling silent.
  if (at < lastBell_ + kBellGap) return;
  lastBell_ = at;
  beep();
}

void TerminalDisplay::hostNotice(std::string_view text) {
  notice_ = cp437(text);
  // The time starts in drawNotice(), so a notice given before the first page, or while the
  // terminal is too small, still gets its full time.
  noticeUntil_ = 0;
  noticeDrawn_ = false;
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::redraw() {
  fullRedraw_ = true;
  awaitingShown_ = false;  // the blank of a size request, too, is drawn again
  // Makes the next refresh clear the terminal and send everything, since what curses believes is
  // on it may no longer be true.
  clearok(curscr, TRUE);
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::resume() {
  session_.resume();
  // Something else may have changed the cursor during the stop; -1 matches neither state, so
  // curs_set() is called again.
  cursorShown_ = -1;
  redraw();
  // Without a page redraw() draws nothing, and the clearing it asked for takes effect only with a
  // refresh.
  if (cells_.empty()) refresh();
}

double TerminalDisplay::dueAt() const {
  double due = noticeUntil_ > 0 ? noticeUntil_ : -1;
  const double sizeAnswer = sizeRequest_.awaitingUntil();
  // The earlier deadline wins: a notice ending at 12.0 and a size answer due by 11.5 give 11.5.
  // The answer counts only while the blank is shown, as tick() acts on it only then.
  if (awaitingShown_ && sizeAnswer > 0 && (due < 0 || sizeAnswer < due)) due = sizeAnswer;
  return due;
}

void TerminalDisplay::tick() {
  // The wait for the terminal to grow is over: drawScreen() now either finds room for the page or
  // has drawTooSmall() write the notice over the blank.
  if (awaitingShown_ && !sizeRequest_.awaiting(now()) && !cells_.empty()) drawScreen();
  if (notice_.empty() || noticeUntil_ == 0 || now() < noticeUntil_) return;
  // The text goes first, so that drawScreen() counts no covered rows and brings back those under
  // the notice. Rows outside the screen are not in drawn_ and must be blanked separately.
  notice_.clear();
  noticeUntil_ = 0;
  noticeDrawn_ = false;
  clearNoticeOutside();
  if (!cells_.empty()) drawScreen();
}

void TerminalDisplay::clearNoticeOutside() {
  for (int row = noticeOutsideTop_; row >= 0 && row < noticeOutsideTop_ + noticeOutsideRows_;
       ++row) {
    // The terminal may have become shorter since the notice was drawn.
    if (row >= LINES) break;
    move(row, 0);
    clrtoeol();
  }
  noticeOutsideTop_ = -1;
  noticeOutsideRows_ = 0;
  clearPending_ = true;  // rows outside the screen were cleared
}

void TerminalDisplay::takeSizeRestore() {
  // restoreRequest() is asked at each draw until it has something to give; only that first answer
  // is handed on.
  if (sizeRestoreSet_) return;
  if (const std::string back = sizeRequest_.restoreRequest(); !back.empty()) {
    setTerminalSizeRestore(back);
    sizeRestoreSet_ = true;
  }
}

void TerminalDisplay::drawTooSmall(const std::string& request, double at) {
  const bool awaiting = sizeRequest_.awaiting(at);
  // Until the terminal answers, the screen stays blank: a notice shown for a moment would
  // only flash.
  if (!awaiting || !awaitingShown_) {
    erase();
    if (!awaiting) {
      // A narrow terminal still shows the whole notice, in whole words over as many rows
      // as it needs.
      const std::vector<std::string> text =
          wrapWords(tooSmallNotice(columns_, rows_, COLS, LINES), COLS);
      for (std::size_t row = 0; row < text.size() && row < static_cast<std::size_t>(LINES); ++row) {
        mvaddnstr(static_cast<int>(row), 0, text[row].c_str(), COLS);
      }
    }
    // ERR means the terminal cannot change its cursor; the state is then kept as unknown.
    if (cursorShown_ != 0) cursorShown_ = curs_set(0) == ERR ? -1 : 0;
    refresh();
  }
  awaitingShown_ = awaiting;
  if (!request.empty()) session_.sendToTerminal(request);
  // erase() has wiped what drawn_ records, so the page and its notice must be drawn whole once
  // they fit.
  fullRedraw_ = true;
  noticeOutsideTop_ = -1;
  noticeOutsideRows_ = 0;
  noticeDrawn_ = false;
}

void TerminalDisplay::drawScreen() {
  const double at = now();
  // The cleared screen the program leaves on is 80 columns wide: nothing to grow for.
  const std::string request = showsNothing(cells_)
                                  ? std::string()
                                  : sizeRequest_.screenShown({LINES, COLS}, {rows_, columns_}, at);
  takeSizeRestore();
  const ScreenPlacement place = placeScreen(LINES, COLS, rows_, columns_);
  sizeNoticeShown_ = !place.fits;
  if (!place.fits) {
    drawTooSmall(request, at);
    return;
  }
  awaitingShown_ = false;
  if (fullRedraw_) {
    erase();
    clearPending_ = true;
    drawn_.reset(rows_, columns_);
    noticeOutsideTop_ = -1;
    noticeOutsideRows_ = 0;
    noticeDrawn_ = false;
    fullRedraw_ = false;
  }

  const bool noticeShown = !notice_.empty();
  NoticeLayout layout;
  if (noticeShown) layout = placeNotice(place, LINES, COLS, rows_, columns_, notice_);
  const int covers = layout.coveredScreenRows;
  // Covered rows may still count as known in drawn_ although the notice was drawn over them. With
  // 25 rows, two covered before and none now, rows 23 and 24 are forgotten and so drawn whole.
  if (covers < noticeCovers_) {
    // Rows the notice covered come back now.
    drawn_.forgetRows(rows_ - noticeCovers_, rows_ - covers);
  }
  if (covers != noticeCovers_) noticeDrawn_ = false;
  noticeCovers_ = covers;

  bool changed = drawn_.update(cells_.data(), rows_ - covers, [&](int row, int column, auto cell) {
    drawCell(place.top + row, place.left + column, cell);
  });
  // The notice stays on the terminal until it is erased: nothing else draws over it.
  if (noticeShown && !noticeDrawn_) {
    drawNotice(layout);
    changed = true;
  }
  // placeCursor() stands on the left of || because it must run even when cells changed; it comes
  // after all drawing because each cell drawn moves the curses cursor.
  changed = placeCursor(place) || changed;
  // Curses is refreshed only when the terminal has something new to show.
  if (changed || clearPending_) refresh();
  clearPending_ = false;
}

void TerminalDisplay::drawCell(int row, int column, std::uint16_t cell) {
  // The low byte is the character, the high byte its colours: 0x1F41 is code 0x41 in foreground 15
  // on background 1. Bit 7 of the attribute stays out of the colour pair and reaches only
  // attributesFor().
  const auto code = static_cast<std::uint8_t>(cell & 0xFF);
  const auto attribute = static_cast<std::uint8_t>(cell >> 8);
  const Glyph& glyph = glyphs_[code];
  const wchar_t text[2] = {glyph.character, L'\0'};
  attr_t attributes = static_cast<attr_t>(session_.attributesFor(attribute));
  if (glyph.lineDrawing) attributes |= A_ALTCHARSET;
  int pair = session_.pairFor(attribute & 15, (attribute >> 4) & 7);
  cchar_t character;
  // The pair goes in by pointer: numbers beyond a short are fine there.
  setcchar(&character, text, attributes, 0, &pair);
  // The bottom-right cell reports an error (the cursor cannot move on), but is drawn.
  mvadd_wch(row, column, &character);
}

void TerminalDisplay::drawNotice(const NoticeLayout& layout) {
  // Only the first drawing sets the end; drawing the same notice again after a resize does not
  // prolong it.
  if (noticeUntil_ == 0) noticeUntil_ = now() + kNoticeSeconds;
  noticeDrawn_ = true;
  // Must come before the new place is recorded, as it blanks the rows noted for the last notice
  // and then forgets them.
  clearNoticeOutside();
  if (layout.coveredScreenRows == 0) {
    noticeOutsideTop_ = layout.top;
    noticeOutsideRows_ = static_cast<int>(layout.lines.size());
  }
  for (std::size_t line = 0; line < layout.lines.size(); ++line) {
    const std::string& text = layout.lines[line];
    const int row = layout.top + static_cast<int>(line);
    for (int column = 0; column < layout.width && layout.left + column < COLS; ++column) {
      // The cast to an unsigned byte keeps codes from 0x80 up from being sign-extended into the
      // attribute byte. Past the end of the text, blanks fill the line to the notice's width.
      const auto code = static_cast<std::size_t>(column) < text.size()
                            ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column)])
                            : static_cast<std::uint8_t>(' ');
      drawCell(row, layout.left + column, static_cast<std::uint16_t>(code | kNoticeAttribute << 8));
    }
  }
}

bool TerminalDisplay::placeCursor(const ScreenPlacement& place) {
  const bool show = cursorVisible_ && cursorRow_ >= 1 && cursorRow_ <= rows_ &&
                    cursorColumn_ >= 1 && cursorColumn_ <= columns_;
  // One number stands for the place: top 2, left 10 and cursor 1, 1 give 2010. The starting value
  // -2 equals neither a place nor the hidden -1, so the first call reports a change.
  const int at = show ? (place.top + cursorRow_ - 1) * 1000 + place.left + cursorColumn_ - 1 : -1;
  const bool moved = at != cursorAt_;
  cursorAt_ = at;
  if (show) {
    // With leaveok off, refresh puts the terminal's cursor where move() says; with it on, curses
    // may leave it wherever the last output ended, which does not matter while it is hidden.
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
