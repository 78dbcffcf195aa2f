// The text adapter of the emulated PC: video pages of 25 rows of (CP437 code, attribute)
// cells, a cursor, the current colours and the teletype-style writing the program uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/number_format.h"
#include "platform/ports.h"

namespace rhythmate {

// Which adapter the PC has (chosen by --display).
enum class AdapterKind {
  Pages40,  // eight video pages and the 40-column mode
  Pages80,  // video pages, but the 40-column mode is refused
  Single,   // one video page (monochrome adapter)
};

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;
// Cells of a video page at its widest.
inline constexpr std::size_t kMaxCells = std::size_t{kRows} * kMaxColumns;

// Attribute byte as on the PC: bits 0-3 foreground, 4-6 background, 7 blink.
inline constexpr std::uint8_t makeAttribute(int foreground, int background) {
  // foreground 16..31 means blinking foreground 0..15
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) |
                                   ((foreground & 16) ? 0x80 : 0));
}

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
};

class TextAdapter {
 public:
  explicit TextAdapter(AdapterKind kind);

  AdapterKind kind() const { return kind_; }
  int columns() const { return columns_; }
  int pageCount() const;  // pages available at the current width

  // Width switch (40 or 80), as a mode set: every page is cleared in the current colours, every
  // cursor goes to (1, 1) and page 0 becomes the active and the visible page, also when the
  // width asked for is the one in force. False (and nothing changes) when the adapter lacks
  // the width. Another width is a programming error (ProgramError).
  bool setWidth(int columns);
  // Choose the page written to and the page shown. False (and nothing changes) when the
  // adapter lacks the page.
  bool setActivePage(int page);
  bool setVisiblePage(int page);
  int activePage() const { return activePage_; }
  int visiblePage() const { return visiblePage_; }

  // Colours: foreground 0..15, +16 for blinking; background 0..7. Others are a programming
  // error (ProgramError).
  void setColours(int foreground, int background);
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // Clears the active page in the current colours; cursor to (1, 1).
  void clear();
  // Cursor of the active page, 1-based. Out-of-range positions are a programming error
  // (ProgramError).
  void locate(int row, int column);
  void setCursorVisible(bool visible);
  bool cursorVisible() const { return cursorVisible_; }
  // The active page's cursor. After a write into the last column the cursor stays there
  // (see write) and reads as that column.
  int cursorRow() const;
  int cursorColumn() const;
  // True after a write into the last column, until the next character, line end or locate.
  bool wrapPending() const { return pages_[activePage_].wrapPending; }

  // Writes CP437 text at the cursor in the current colours. Every code is a character cell,
  // the control range included (code 14 is the musical note); only newLine ends a line.
  // Wrapping is deferred: a character written into the last column leaves the cursor there,
  // and only the next character moves to column 1 of the next row (scrolling the window when
  // that was row 24). Rows 1 to 24 are the scrolling window; row 25 never scrolls: once its
  // last column is written, further characters overwrite that column.
  void write(std::string_view cp437);
  void writeLine(std::string_view cp437);  // write, then a line end
  // A line end: column 1 of the next row; on row 24 the window scrolls up by one row (the new
  // row 24 blank in the current colours). After a write into the last column it moves one row
  // only. On row 25 it goes back to column 1 of row 25.
  void newLine();
  void writeBlanks(int count);
  // As the BASIC TAB: blanks up to that column, or a line end first when the cursor is past it.
  void moveToColumn(int column);

  // Plain number output: sign position (blank or "-"), shortest single-precision form, blank.
  void writeNumber(float value);
  // Number picture output (see number_format.h); no line end.
  void writePicture(std::string_view picture, std::initializer_list<PictureItem> items);
  void writePicture(std::string_view picture, std::span<const PictureItem> items);

  const Cell& cell(int page, int row, int column) const;  // 1-based row/column
  // A page for the display: code | attribute << 8 per cell, rows x columns() entries.
  const std::uint16_t* packedPage(int page);
  // The visible page with its cursor, as the display takes it. The cells stay valid until
  // the next call of packedPage or screenView.
  ScreenView screenView();
  // True when anything shown may have changed since the last call (and resets the flag):
  // writes to the visible page, its cursor, the cursor's visibility, page and width changes.
  bool takeChanged();
  // How many times the active page's window has scrolled: lets the line input find the
  // characters it echoed after they moved up.
  long scrollCount() const { return pages_[activePage_].scrolls; }

 private:
  struct Page {
    std::array<Cell, kMaxCells> cells{};
    int row = 1, column = 1;
    bool wrapPending = false;  // the last column was written; the next character wraps
    long scrolls = 0;
  };
  Page& active() { return pages_[activePage_]; }
  bool activeShown() const { return activePage_ == visiblePage_; }
  std::uint8_t attribute() const { return makeAttribute(foreground_, background_); }
  void clearPage(Page& page);
  void putChar(std::uint8_t code);
  void advanceRow();
  void scrollWindow();
  void noteCursorMove(int oldRow, int oldColumn, const Page& page);

  AdapterKind kind_;
  int columns_ = 80;
  int activePage_ = 0;
  int visiblePage_ = 0;
  int foreground_ = 7, background_ = 0;
  bool cursorVisible_ = false;
  bool changed_ = true;
  std::array<Page, 8> pages_{};
  std::array<std::uint16_t, kMaxCells> packed_{};
};

}  // namespace rhythmate
