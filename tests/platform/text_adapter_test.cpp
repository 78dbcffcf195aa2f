/*
 * Drives a TextAdapter directly with cursor, colour, width, page and write calls, then reads the
 * result back through cell(), the cursor getters or the packed cells of screenView(). Rows and
 * columns count from 1, pages from 0. A new adapter starts at 80 columns, so the tests that need
 * short rows or eight pages call setWidth(40) first, before they write, because a width switch
 * clears the pages. Rows 1 to 24 scroll together, while row 25 stays in place, and several tests
 * number the rows to make that visible.
 */
#include "platform/text_adapter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_error.h"

namespace rhythmate {
namespace {

// The text of one row of a page (trailing blanks kept).
std::string rowText(const TextAdapter& t, int page, int row) {
  // The result is as long as the current width, 40 or 80 characters, so an expected row has to be
  // padded to that width.
  std::string s;
  for (int c = 1; c <= t.columns(); ++c) s.push_back(static_cast<char>(t.cell(page, row, c).code));
  return s;
}

// Fills with blanks on the right; a text longer than the width would be cut instead.
std::string padded(std::string s, int width) {
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// A 40-column adapter with row r holding "row r" on page 0.
TextAdapter numberedRows() {
  TextAdapter t(AdapterKind::Pages40);
  EXPECT_TRUE(t.setWidth(40));
  // Each row gets its own text, so a scroll by one row shows up as "row 2" standing in row 1.
  for (int r = 1; r <= 25; ++r) {
    t.locate(r, 1);
    t.write("row " + std::to_string(r));
  }
  return t;
}

TEST(TextAdapter, StartsAtEightyColumnsOnPageZero) {
  TextAdapter t(AdapterKind::Pages40);
  EXPECT_EQ(t.columns(), 80);
  EXPECT_EQ(t.pageCount(), 4);
  EXPECT_EQ(t.activePage(), 0);
  EXPECT_EQ(t.visiblePage(), 0);
  EXPECT_EQ(t.cursorRow(), 1);
  EXPECT_EQ(t.cursorColumn(), 1);
}

TEST(TextAdapter, WritesWrapOntoTheNextRow) {
  TextAdapter t(AdapterKind::Pages80);
  t.locate(3, 78);
  // At 80 columns a, b and c fill columns 78 to 80, and d and e land in columns 1 and 2 of row 4,
  // which leaves the cursor in column 3.
  t.write("abcde");
  EXPECT_EQ(t.cell(0, 3, 78).code, 'a');
  EXPECT_EQ(t.cell(0, 3, 80).code, 'c');
  EXPECT_EQ(t.cell(0, 4, 1).code, 'd');
  EXPECT_EQ(t.cell(0, 4, 2).code, 'e');
  EXPECT_EQ(t.cursorRow(), 4);
  EXPECT_EQ(t.cursorColumn(), 3);
}

TEST(TextAdapter, FullRowOnRowTwentyFourDoesNotScrollUntilTheNextCharacter) {
  TextAdapter t = numberedRows();
  t.locate(24, 1);
  t.write(std::string(40, '='));
  EXPECT_EQ(rowText(t, 0, 1), padded("row 1", 40));  // nothing scrolled
  EXPECT_EQ(t.cursorRow(), 24);
  // With the wrap pending the cursor is still reported in the last column, not in column 41 or on
  // another row.
  EXPECT_EQ(t.cursorColumn(), 40);
  t.write("x");  // the deferred wrap: scroll, then column 1 of row 24
  EXPECT_EQ(rowText(t, 0, 1), padded("row 2", 40));
  EXPECT_EQ(rowText(t, 0, 23), std::string(40, '='));
  EXPECT_EQ(rowText(t, 0, 24), padded("x", 40));
  EXPECT_EQ(rowText(t, 0, 25), padded("row 25", 40));
  EXPECT_EQ(t.cursorColumn(), 2);
}

TEST(TextAdapter, LineEndAfterAFullRowMovesOneRow) {
  TextAdapter t(AdapterKind::Pages40);
  t.setWidth(40);
  t.locate(5, 1);
  // The full row leaves a wrap pending and the line end uses it up: the cursor goes from row 5 to
  // row 6. Doing both would end on row 7 and leave an empty row between.
  t.writeLine(std::string(40, '-'));
  EXPECT_EQ(t.cursorRow(), 6);
  EXPECT_EQ(t.cursorColumn(), 1);
  t.write("next");
  EXPECT_EQ(rowText(t, 0, 6), padded("next", 40));
}

TEST(TextAdapter, LineEndOnRowTwentyFourScrollsTheWindowOnly) {
  TextAdapter t = numberedRows();
  t.setColours(14, 1);
  t.locate(24, 10);
  // The count is compared as a difference, so scrolls made during the setup would not matter.
  const long before = t.scrollCount();
  t.newLine();
  EXPECT_EQ(t.scrollCount(), before + 1);
  // Row r now holds what stood in row r + 1, up to row 23, which holds "row 24".
  for (int r = 1; r <= 23; ++r)
    EXPECT_EQ(rowText(t, 0, r), padded("row " + std::to_string(r + 1), 40));
  EXPECT_EQ(rowText(t, 0, 24), std::string(40, ' '));
  EXPECT_EQ(t.cell(0, 24, 1).attribute, makeAttribute(14, 1));  // blank in the current colours
  EXPECT_EQ(rowText(t, 0, 25), padded("row 25", 40));           // the message line stays
  EXPECT_EQ(t.cursorRow(), 24);
  EXPECT_EQ(t.cursorColumn(), 1);
}

TEST(TextAdapter, RowTwentyFiveNeverScrolls) {
  TextAdapter t = numberedRows();
  t.locate(25, 1);
  t.write(std::string(40, 'm'));  // ends in the last column of row 25
  EXPECT_EQ(rowText(t, 0, 1), padded("row 1", 40));
  EXPECT_EQ(t.cursorRow(), 25);
  // X replaces the m in column 40 and Y then replaces X, so 39 m's and the Y remain.
  t.write("XY");  // further characters overwrite the last column
  EXPECT_EQ(rowText(t, 0, 25), std::string(39, 'm') + "Y");
  EXPECT_EQ(rowText(t, 0, 24), padded("row 24", 40));
  t.newLine();  // a line end on row 25 returns to its start
  EXPECT_EQ(t.cursorRow(), 25);
  EXPECT_EQ(t.cursorColumn(), 1);
  EXPECT_EQ(rowText(t, 0, 1), padded("row 1", 40));
}

TEST(TextAdapter, ControlCodesAreCharacterCells) {
  TextAdapter t(AdapterKind::Pages40);
  t.locate(2, 1);
  // Five bytes take columns 1 to 5 and leave the cursor in column 6. Carriage return and line feed
  // do not move it to another row; that takes newLine() or writeLine().
  t.write(std::string("\x0e\r\n\x07\x1b", 5));
  EXPECT_EQ(t.cursorRow(), 2);
  EXPECT_EQ(t.cursorColumn(), 6);
  EXPECT_EQ(t.cell(0, 2, 1).code, 14);  // the musical note
  EXPECT_EQ(t.cell(0, 2, 2).code, 13);
  EXPECT_EQ(t.cell(0, 2, 5).code, 27);
}

TEST(TextAdapter, ColoursAndClear) {
  TextAdapter t(AdapterKind::Pages40);
  t.setColours(4 + 16, 2);  // blinking red on green
  t.write("a");
  // Adding 16 to the foreground sets the blink bit 0x80, background 2 becomes 0x20 and foreground
  // 4 stays in the low bits: 0xA4 in all.
  EXPECT_EQ(t.cell(0, 1, 1).attribute, 0x80 | 0x20 | 4);
  t.setColours(0, 7);
  // The cursor is moved away first, so that finding it at row 1, column 1 shows that clear()
  // brings it home.
  t.locate(9, 9);
  t.clear();
  EXPECT_EQ(t.cursorRow(), 1);
  EXPECT_EQ(t.cursorColumn(), 1);
  for (int r : {1, 13, 25}) {
    for (int c : {1, 80}) {
      EXPECT_EQ(t.cell(0, r, c).code, ' ');
      EXPECT_EQ(t.cell(0, r, c).attribute, makeAttribute(0, 7));
    }
  }
  // Foreground 32 and background 8 are refused with an exception.
  EXPECT_THROW(t.setColours(32, 0), ProgramError);
  EXPECT_THROW(t.setColours(7, 8), ProgramError);
}

TEST(TextAdapter, BlanksAndTab) {
  TextAdapter t(AdapterKind::Pages40);
  t.setWidth(40);
  t.locate(3, 1);
  t.write("ab");
  t.writeBlanks(3);
  t.write("c");
  EXPECT_EQ(rowText(t, 0, 3).substr(0, 6), "ab   c");
  t.moveToColumn(10);  // forward: blanks up to column 10
  EXPECT_EQ(t.cursorRow(), 3);
  EXPECT_EQ(t.cursorColumn(), 10);
  t.moveToColumn(4);  // behind the cursor: column 4 of the next row
  EXPECT_EQ(t.cursorRow(), 4);
  EXPECT_EQ(t.cursorColumn(), 4);
  t.locate(5, 1);
  t.write(std::string(40, 'w'));  // wrap pending: the cursor stands past the row
  // The cursor reads as column 40 here but counts as being past it, so column 40 lies behind it
  // and the move goes to the next row.
  t.moveToColumn(40);
  EXPECT_EQ(t.cursorRow(), 6);
  EXPECT_EQ(t.cursorColumn(), 40);
  EXPECT_THROW(t.writeBlanks(-1), ProgramError);
  EXPECT_THROW(t.moveToColumn(41), ProgramError);
}

TEST(TextAdapter, NumbersAtTheCursor) {
  TextAdapter t(AdapterKind::Pages40);
  t.locate(6, 14);
  t.writeNumber(-4);
  t.writeNumber(4);
  t.writePicture("###", {7});
  // Each of the three writes is three characters wide: "-4 ", " 4 " and "  7". Index 13 is column
  // 14, and the tenth character is the untouched blank after them.
  EXPECT_EQ(rowText(t, 0, 6).substr(13, 10), "-4  4   7 ");
  EXPECT_EQ(t.cursorColumn(), 14 + 9);
}

TEST(TextAdapter, PositionsOutOfRangeAreProgrammingErrors) {
  TextAdapter t(AdapterKind::Pages40);
  t.setWidth(40);
  // Each pair breaks one bound: row below 1 or above 25, column below 1 or above the width of 40.
  const int bad[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 41}, {-1, 5}};
  for (const auto& p : bad) {
    // The exception is caught by hand because its number and place are checked too, and
    // ADD_FAILURE lets the remaining pairs run.
    try {
      t.locate(p[0], p[1]);
      ADD_FAILURE() << p[0] << "," << p[1];
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::IllegalFunctionCall));
      EXPECT_EQ(e.place(), static_cast<int>(Place::TextAdapter));
    }
  }
  t.locate(25, 40);  // the corners are fine
  t.locate(1, 1);
  // A width other than 40 or 80 throws, whereas a width of 40 that the adapter lacks only returns
  // false.
  EXPECT_THROW(t.setWidth(50), ProgramError);
}

// One adapter kind with its page counts. Where has40 is false the test returns before it reads
// pagesAt40.
struct KindCase {
  AdapterKind kind;
  bool has40;
  int pagesAt80;
  int pagesAt40;
};

class AdapterKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(AdapterKindTest, PagesAndWidthsThatTheAdapterHas) {
  const KindCase& k = GetParam();
  TextAdapter t(k.kind);
  EXPECT_EQ(t.pageCount(), k.pagesAt80);
  // Eight is the largest page count in the table, so the loop also asks for pages that each kind
  // lacks at 80 columns.
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(t.setActivePage(p), p < k.pagesAt80) << "active " << p;
    EXPECT_EQ(t.setVisiblePage(p), p < k.pagesAt80) << "visible " << p;
  }
  EXPECT_FALSE(t.setActivePage(-1));
  // A refused request changes nothing.
  t.setActivePage(0);
  t.setVisiblePage(0);
  EXPECT_FALSE(t.setActivePage(k.pagesAt80));
  EXPECT_EQ(t.activePage(), 0);

  t.locate(4, 4);
  t.write("keep");
  EXPECT_EQ(t.setWidth(40), k.has40);
  if (!k.has40) {
    EXPECT_EQ(t.columns(), 80);
    EXPECT_EQ(t.cell(0, 4, 4).code, 'k');  // refused: the screen stays
    return;
  }
  EXPECT_EQ(t.columns(), 40);
  EXPECT_EQ(t.pageCount(), k.pagesAt40);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(t.setActivePage(p), p < k.pagesAt40) << p;
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdapterKindTest,
                         testing::Values(KindCase{AdapterKind::Pages40, true, 4, 8},
                                         KindCase{AdapterKind::Pages80, false, 4, 4},
                                         KindCase{AdapterKind::Single, false, 1, 1}));

TEST(TextAdapter, WidthSwitchClearsEveryPageAndReturnsToPageZero) {
  TextAdapter t(AdapterKind::Pages40);
  t.setWidth(40);
  for (int p = 0; p < 8; ++p) {
    t.setActivePage(p);
    t.locate(10, 10);
    t.write("page");
  }
  t.setVisiblePage(5);
  // The blanks left by the width switch take these colours, which the loop below checks.
  t.setColours(7, 1);
  EXPECT_TRUE(t.setWidth(80));
  EXPECT_EQ(t.activePage(), 0);
  EXPECT_EQ(t.visiblePage(), 0);
  EXPECT_EQ(t.cursorRow(), 1);
  EXPECT_EQ(t.cursorColumn(), 1);
  // At 80 columns only pages 0 to 3 can be selected, but all eight are read to see that none keeps
  // its old text.
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(t.cell(p, 10, 10).code, ' ') << p;
    EXPECT_EQ(t.cell(p, 10, 10).attribute, makeAttribute(7, 1)) << p;
  }
  // The same width again is a mode set too.
  t.write("z");
  EXPECT_TRUE(t.setWidth(80));
  EXPECT_EQ(t.cell(0, 1, 1).code, ' ');
}

TEST(TextAdapter, ActiveAndVisiblePagesAreSeparate) {
  TextAdapter t(AdapterKind::Pages40);
  t.setWidth(40);
  t.locate(2, 2);
  t.write("zero");
  ASSERT_TRUE(t.setActivePage(3));
  EXPECT_EQ(t.cursorRow(), 1);  // each page has its own cursor
  t.locate(7, 7);
  t.write("three");
  EXPECT_EQ(t.cell(3, 7, 7).code, 't');
  EXPECT_EQ(t.cell(0, 7, 7).code, ' ');
  t.setActivePage(0);
  EXPECT_EQ(t.cursorRow(), 2);
  EXPECT_EQ(t.cursorColumn(), 6);

  ScreenView view = t.screenView();  // page 0 is shown
  EXPECT_EQ(view.columns, 40);
  // Cells are stored row by row, so row 2, column 2 is index 41. The low byte holds the character
  // and the high byte the attribute.
  EXPECT_EQ(view.cells[(2 - 1) * 40 + (2 - 1)] & 0xff, 'z');
  EXPECT_EQ(view.cursorRow, 2);
  t.setVisiblePage(3);
  view = t.screenView();
  EXPECT_EQ(view.cells[(7 - 1) * 40 + (7 - 1)] & 0xff, 't');
  EXPECT_EQ(view.cells[(7 - 1) * 40 + (7 - 1)] >> 8, 0x07);
  EXPECT_EQ(view.cursorRow, 7);
  EXPECT_EQ(view.cursorColumn, 12);
}

TEST(TextAdapter, ChangedOnlyForWhatIsShown) {
  TextAdapter t(AdapterKind::Pages40);
  t.setWidth(40);
  EXPECT_TRUE(t.takeChanged());
  EXPECT_FALSE(t.takeChanged());  // taking resets it

  // Page 0 is still the visible one, so writing, a line end and clearing on page 2 leave the flag
  // unset.
  t.setActivePage(2);  // drawing on a hidden page shows nothing new
  t.locate(3, 3);
  t.write("hidden");
  t.newLine();
  t.clear();
  EXPECT_FALSE(t.takeChanged());

  t.setVisiblePage(2);
  EXPECT_TRUE(t.takeChanged());
  t.setVisiblePage(2);
  EXPECT_FALSE(t.takeChanged());

  t.locate(1, 1);
  t.write("shown");
  EXPECT_TRUE(t.takeChanged());
  t.locate(1, 1);  // the same text again changes no cell: nothing to redraw
  t.write("shown");
  t.writeBlanks(0);
  EXPECT_FALSE(t.takeChanged());
  t.locate(1, 1);
  t.setColours(3, 0);
  t.write("shown");  // same characters in other colours
  EXPECT_TRUE(t.takeChanged());
  t.locate(9, 9);  // a hidden cursor moves unseen
  EXPECT_FALSE(t.takeChanged());
  t.setCursorVisible(true);
  EXPECT_TRUE(t.takeChanged());
  t.setCursorVisible(true);
  EXPECT_FALSE(t.takeChanged());
  t.locate(9, 9);
  EXPECT_FALSE(t.takeChanged());
  t.locate(10, 1);  // a shown cursor is drawn where it now stands
  EXPECT_TRUE(t.takeChanged());
  t.newLine();
  EXPECT_TRUE(t.takeChanged());
  t.setColours(7, 0);
  t.locate(24, 1);
  (void)t.takeChanged();
  // With the cursor hidden and the flag taken again, only the scroll itself can set it below.
  t.setCursorVisible(false);
  (void)t.takeChanged();
  t.newLine();  // a scroll of the shown window moves every row
  EXPECT_TRUE(t.takeChanged());
}

}  // namespace
}  // namespace rhythmate
