/*
 * Turns a stream of character codes into screen pages that a display can fetch as packed cells.
 * Text, blanks and formatted numbers all end in putChar, which stores a cell in the active page
 * and moves that page's cursor, wrapping and scrolling through advanceRow and scrollWindow.
 * Changes that can be seen set one shared flag; takeChanged reads and resets it, and screenView
 * delivers the picture separately. The active and the visible page may differ, so a page can be
 * filled unseen. Colours apply to later writes and clears, so set them before clearing.
 */
#include "platform/text_adapter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/program_error.h"

namespace rhythmate {
namespace {

constexpr int kWindowRows = 24;  // rows 1..24 scroll; row 25 is the message line

[[noreturn]] void badArgument(const std::string& what) {
  throw ProgramError(ErrorNumber::IllegalFunctionCall, Place::TextAdapter, what);
}

// The stride is kMaxColumns at either width, so a 40-column row leaves the second half of its slot
// unused. Row 2, column 3 gives 1 * 80 + 2 = 82.
std::size_t indexOf(int row, int column) {
  return static_cast<std::size_t>(row - 1) * kMaxColumns + static_cast<std::size_t>(column - 1);
}

}  // namespace

TextAdapter::TextAdapter(AdapterKind kind) : kind_(kind) {}

int TextAdapter::pageCount() const {
  switch (kind_) {
    case AdapterKind::Pages40:
      return columns_ == 40 ? 8 : 4;
    case AdapterKind::Pages80:
      return 4;
    case AdapterKind::Single:
      return 1;
  }
  return 1;
}

bool TextAdapter::setWidth(int columns) {
  if (columns != 40 && columns != 80) badArgument("width " + std::to_string(columns));
  if (columns == 40 && kind_ != AdapterKind::Pages40) return false;
  columns_ = columns;
  // All eight pages are reset, including those beyond pageCount(). Going back to page 0 also keeps
  // the page numbers valid when the count drops from 8 to 4.
  for (Page& page : pages_) clearPage(page);
  activePage_ = 0;
  visiblePage_ = 0;
  changed_ = true;
  return true;
}

bool TextAdapter::setActivePage(int page) {
  if (page < 0 || page >= pageCount()) return false;
  activePage_ = page;
  return true;
}

bool TextAdapter::setVisiblePage(int page) {
  if (page < 0 || page >= pageCount()) return false;
  if (page != visiblePage_) changed_ = true;
  visiblePage_ = page;
  return true;
}

void TextAdapter::setColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 7) {
    badArgument("colours " + std::to_string(foreground) + "," + std::to_string(background));
  }
  foreground_ = foreground;
  background_ = background;
}

// The scroll count is left as it is, and the caller must set changed_.
void TextAdapter::clearPage(Page& page) {
  const Cell blank{' ', attribute()};
  page.cells.fill(blank);
  page.row = 1;
  page.column = 1;
  page.wrapPending = false;
}

void TextAdapter::clear() {
  clearPage(active());
  if (activeShown()) changed_ = true;
}

// Row 25 is reached through here alone, as advanceRow stops at row 24. Dropping the pending wrap
// makes the next character land on the given cell, even in the last column.
void TextAdapter::locate(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > columns_) {
    badArgument("position " + std::to_string(row) + "," + std::to_string(column));
  }
  Page& page = active();
  const int oldRow = page.row;
  const int oldColumn = page.column;
  page.row = row;
  page.column = column;
  page.wrapPending = false;
  noteCursorMove(oldRow, oldColumn, page);
}

void TextAdapter::setCursorVisible(bool visible) {
  if (visible != cursorVisible_) changed_ = true;
  cursorVisible_ = visible;
}

int TextAdapter::cursorRow() const {
  return pages_[activePage_].row;
}
int TextAdapter::cursorColumn() const {
  return pages_[activePage_].column;
}

void TextAdapter::scrollWindow() {
  Page& page = active();
  auto rowStart = [&](int row) { return page.cells.begin() + indexOf(row, 1); };
  // The ranges overlap, which std::copy allows because the destination starts before the source.
  // Cells 80 to 1919 move to 0 to 1839; the fill then blanks 1840 to 1919, and row 25 from 1920 on
  // is untouched.
  std::copy(rowStart(2), rowStart(kWindowRows + 1), rowStart(1));
  std::fill(rowStart(kWindowRows), rowStart(kWindowRows + 1), Cell{' ', attribute()});
  ++page.scrolls;
  if (activeShown()) changed_ = true;
}

// Leaves the column alone; callers set it to 1 afterwards.
void TextAdapter::advanceRow() {
  Page& page = active();
  if (page.row < kWindowRows) {
    ++page.row;
  } else if (page.row == kWindowRows) {
    scrollWindow();
  }
  // Row 25 stays where it is.
}

void TextAdapter::putChar(std::uint8_t code) {
  Page& page = active();
  if (page.wrapPending) {
    page.wrapPending = false;
    if (page.row == kRows) {
      page.column = columns_;  // row 25 never wraps: overwrite its last column
    } else {
      advanceRow();
      page.column = 1;
    }
  }
  Cell& target = page.cells[indexOf(page.row, page.column)];
  const Cell written{code, attribute()};
  // Only a cell that really changes makes the terminal redraw: most fields are rewritten
  // with what they already show, many times a second.
  const bool differs = target.code != written.code || target.attribute != written.attribute;
  // With the cursor shown, rewriting an identical cell still counts as a change, because the
  // cursor moves on.
  if (activeShown() && (differs || cursorVisible_)) {
    changed_ = true;
  }
  target = written;
  // The column stays at columns_ here, so the index computed for the next write cannot leave the
  // row.
  if (page.column == columns_) {
    page.wrapPending = true;
  } else {
    ++page.column;
  }
}

void TextAdapter::write(std::string_view cp437) {
  for (char c : cp437) putChar(static_cast<std::uint8_t>(c));
}

void TextAdapter::writeLine(std::string_view cp437) {
  write(cp437);
  newLine();
}

void TextAdapter::newLine() {
  Page& page = active();
  // Cleared first, so a full row followed by a line end advances one row, not two.
  page.wrapPending = false;
  const int row = page.row;
  const int column = page.column;
  advanceRow();
  page.column = 1;
  noteCursorMove(row, column, page);
}

void TextAdapter::writeBlanks(int count) {
  if (count < 0) badArgument("blank count " + std::to_string(count));
  for (int i = 0; i < count; ++i) putChar(' ');
}

// From column 10 to 15 this writes 5 blanks over what stood there; from column 20 it starts a new
// line and writes 14.
void TextAdapter::moveToColumn(int column) {
  if (column < 1 || column > columns_) badArgument("column " + std::to_string(column));
  const Page& page = active();
  // With a wrap pending the cursor stands past the last column.
  if (page.wrapPending || page.column > column) {
    newLine();
    writeBlanks(column - 1);
  } else {
    writeBlanks(column - page.column);
  }
}

void TextAdapter::writeNumber(float value) {
  write(plainNumber(value));
}

void TextAdapter::writePicture(std::string_view picture, std::initializer_list<PictureItem> items) {
  write(formatPicture(picture, items));
}

void TextAdapter::writePicture(std::string_view picture, std::span<const PictureItem> items) {
  write(formatPicture(picture, items));
}

// Accepts any of the eight stored pages, even above pageCount(), but checks the column against the
// current width.
const Cell& TextAdapter::cell(int page, int row, int column) const {
  if (page < 0 || page >= static_cast<int>(pages_.size()) || row < 1 || row > kRows || column < 1 ||
      column > columns_) {
    badArgument("cell " + std::to_string(page) + ":" + std::to_string(row) + "," +
                std::to_string(column));
  }
  return pages_[static_cast<std::size_t>(page)].cells[indexOf(row, column)];
}

const std::uint16_t* TextAdapter::packedPage(int page) {
  if (page < 0 || page >= pageCount()) badArgument("page " + std::to_string(page));
  const Page& source = pages_[static_cast<std::size_t>(page)];
  // The screen is packed at every change shown. On a little-endian machine a cell's two
  // bytes already are its packed value, so whole rows are copied.
  static_assert(sizeof(Cell) == sizeof(std::uint16_t));
  std::uint16_t* out = packed_.data();
  const auto columns = static_cast<std::size_t>(columns_);
  // Drops the unused half of 40-column rows: row 2 is read from cell 80 and lands at entry 40.
  for (int row = 1; row <= kRows; ++row, out += columns) {
    const Cell* in = &source.cells[indexOf(row, 1)];
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, in, columns * sizeof(Cell));
    } else {
      for (std::size_t column = 0; column < columns; ++column) {
        // Code 0x41 with attribute 0x07 packs to 0x0741.
        out[column] = static_cast<std::uint16_t>(in[column].code | (in[column].attribute << 8));
      }
    }
  }
  return packed_.data();
}

ScreenView TextAdapter::screenView() {
  ScreenView view;
  view.columns = columns_;
  view.rows = kRows;
  view.cells = packedPage(visiblePage_);
  const Page& shown = pages_[static_cast<std::size_t>(visiblePage_)];
  view.cursorRow = shown.row;
  view.cursorColumn = shown.column;
  view.cursorVisible = cursorVisible_;
  return view;
}

void TextAdapter::noteCursorMove(int oldRow, int oldColumn, const Page& page) {
  // A hidden cursor may wander freely; a shown one must be drawn where it now stands.
  if (activeShown() && cursorVisible_ && (page.row != oldRow || page.column != oldColumn)) {
    changed_ = true;
  }
}

// The flag starts out true, so the first call reports a change.
bool TextAdapter::takeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

}  // namespace rhythmate
