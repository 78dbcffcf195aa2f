// The text adapter of the emulated PC: video pages of 25 rows of (CP437 code, attribute)
// cells, a cursor, the current colours and the teletype-style writing the program uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rhythmate {

// Which adapter the PC has (chosen by --display).
enum class AdapterKind {
  Pages40,  // eight video pages and the 40-column mode
  Pages80,  // video pages, but the 40-column mode is refused
  Single,   // one video page (monochrome adapter)
};

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;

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

  // Width switch (40 or 80). Clears every page; false when the adapter refuses it.
  bool setWidth(int columns);
  // Choose the page written to and the page shown. False (and nothing changes) when the
  // adapter lacks the page.
  bool setActivePage(int page);
  bool setVisiblePage(int page);
  int activePage() const { return activePage_; }
  int visiblePage() const { return visiblePage_; }

  // Colours: foreground 0..15, +16 for blinking; background 0..7.
  void setColours(int foreground, int background);
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // Clears the active page in the current colours; cursor to (1, 1).
  void clear();
  // Cursor of the active page, 1-based. Out-of-range positions are a programming error
  // (ProgramError).
  void locate(int row, int column);
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorRow() const;
  int cursorColumn() const;

  // Writes CP437 text at the cursor in the current colours; wraps at the right edge.
  // Rows 1 to 24 scroll; row 25 never does; a write ending in the last column of row 25
  // without a line end does not scroll.
  void write(std::string_view cp437);
  void writeLine(std::string_view cp437);  // write, then a line end
  void newLine();
  void writeBlanks(int count);
  void moveToColumn(int column);  // as the BASIC TAB: to that column, on the next row if past it

  // Plain number output: sign position (blank or "-"), shortest single-precision form, blank.
  void writeNumber(float value);

  const Cell& cell(int page, int row, int column) const;  // 1-based row/column
  // The visible page for the display: code | attribute << 8 per cell.
  const std::uint16_t* packedPage(int page);
  // True when anything shown may have changed since the last call (and resets the flag).
  bool takeChanged();

 private:
  struct Page {
    std::array<Cell, kRows * kMaxColumns> cells{};
    int row = 1, column = 1;
  };
  Page& active() { return pages_[activePage_]; }
  void putChar(std::uint8_t code);
  void scrollWindow();

  AdapterKind kind_;
  int columns_ = 80;
  int activePage_ = 0;
  int visiblePage_ = 0;
  int foreground_ = 7, background_ = 0;
  bool cursorVisible_ = false;
  bool changed_ = true;
  std::array<Page, 8> pages_{};
  std::array<std::uint16_t, kRows * kMaxColumns> packed_{};
};

}  // namespace rhythmate
