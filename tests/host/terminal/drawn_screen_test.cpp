#include "host/terminal/drawn_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rhythmate::host {
namespace {

constexpr int kRows = 3;
constexpr int kColumns = 4;

// The cells one update draws, as "row,column=code" in the order drawn.
std::vector<std::string> drawnBy(DrawnScreen& screen, const std::vector<std::uint16_t>& cells,
                                 int rowsShown = kRows) {
  std::vector<std::string> drawn;
  const bool any = screen.update(cells.data(), rowsShown, [&](int row, int column, auto cell) {
    drawn.push_back(std::to_string(row) + "," + std::to_string(column) + "=" +
                    std::to_string(cell));
  });
  EXPECT_EQ(any, !drawn.empty());
  return drawn;
}

std::vector<std::uint16_t> blankScreen() {
  return std::vector<std::uint16_t>(kRows * kColumns, 0x0720);
}

// Only what the terminal does not show yet is drawn: everything after a reset, then only a
// changed cell (also one changed back), whole rows that were forgotten, and nothing in the
// rows a notice hides until they are shown again.
TEST(DrawnScreen, DrawsWhatTheTerminalDoesNotShowYet) {
  DrawnScreen screen;
  screen.reset(kRows, kColumns);
  std::vector<std::uint16_t> cells = blankScreen();
  EXPECT_EQ(drawnBy(screen, cells).size(), static_cast<std::size_t>(kRows * kColumns));
  EXPECT_TRUE(drawnBy(screen, cells).empty());

  cells[1 * kColumns + 2] = 0x1F41;  // row 1, column 2
  EXPECT_EQ(drawnBy(screen, cells), std::vector<std::string>{"1,2=" + std::to_string(0x1F41)});
  EXPECT_TRUE(drawnBy(screen, cells).empty());
  cells[1 * kColumns + 2] = 0x0720;
  EXPECT_EQ(drawnBy(screen, cells), std::vector<std::string>{"1,2=" + std::to_string(0x0720)});

  // Even a cell equal to what was drawn before goes again in a forgotten row.
  screen.forgetRows(2, 3);
  const std::vector<std::string> row2 = drawnBy(screen, cells);
  ASSERT_EQ(row2.size(), static_cast<std::size_t>(kColumns));
  EXPECT_EQ(row2.front(), "2,0=" + std::to_string(0x0720));
  EXPECT_TRUE(drawnBy(screen, cells).empty());

  // Rows hidden under a notice are left alone, however they change.
  cells[2 * kColumns + 0] = 0x0742;
  EXPECT_TRUE(drawnBy(screen, cells, 2).empty());
  EXPECT_EQ(drawnBy(screen, cells), std::vector<std::string>{"2,0=" + std::to_string(0x0742)});

  screen.forgetRows(-5, 99);  // out of range is clipped
  EXPECT_EQ(drawnBy(screen, cells).size(), static_cast<std::size_t>(kRows * kColumns));

  screen.reset(kRows, kColumns);
  EXPECT_EQ(drawnBy(screen, cells).size(), static_cast<std::size_t>(kRows * kColumns));
}

}  // namespace
}  // namespace rhythmate::host
