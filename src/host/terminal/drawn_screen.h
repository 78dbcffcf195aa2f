// What the terminal shows of the emulated screen, cell by cell, so that only the cells that
// changed are drawn. A row the terminal may show anything on (after an erase, or while a
// notice covered it) is unknown and drawn whole the next time.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace rhythmate::host {

class DrawnScreen {
 public:
  // A screen of that size of which nothing is known yet (a full redraw).
  void reset(int rows, int columns);
  // Rows from `first` up to `end` (0-based, end excluded) may show something else now.
  void forgetRows(int first, int end);

  // Calls draw(row, column, cell) (0-based) for each cell of `cells` (rows x columns, row by
  // row) that the terminal does not show yet, in rows before `rowsShown`, and records it as
  // shown. True when anything was drawn. Called with every screen presented: a row equal to
  // what is shown costs one comparison.
  template <typename Draw>
  bool update(const std::uint16_t* cells, int rowsShown, Draw&& draw) {
    bool drawn = false;
    const auto width = static_cast<std::size_t>(columns_);
    for (int row = 0; row < rowsShown && row < rows_; ++row) {
      const std::uint16_t* want = cells + static_cast<std::size_t>(row) * width;
      std::uint16_t* shown = shown_.data() + static_cast<std::size_t>(row) * width;
      const bool known = known_[static_cast<std::size_t>(row)] != 0;
      if (known && std::memcmp(want, shown, width * sizeof *want) == 0) continue;
      for (std::size_t column = 0; column < width; ++column) {
        if (known && shown[column] == want[column]) continue;
        draw(row, static_cast<int>(column), want[column]);
        shown[column] = want[column];
      }
      known_[static_cast<std::size_t>(row)] = 1;
      drawn = true;
    }
    return drawn;
  }

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::uint16_t> shown_;  // rows_ x columns_, valid in known rows only
  std::vector<std::uint8_t> known_;   // per row: the terminal shows `shown_` there
};

}  // namespace rhythmate::host
