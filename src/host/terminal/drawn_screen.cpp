/*
 * Sizes the record of cells that update() compares against and marks rows in it unknown; negative
 * sizes count as zero and rows outside the screen are ignored.
 */
#include "host/terminal/drawn_screen.h"

#include <algorithm>

namespace rhythmate::host {

void DrawnScreen::reset(int rows, int columns) {
  rows_ = std::max(0, rows);
  columns_ = std::max(0, columns);
  shown_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), 0);
  known_.assign(static_cast<std::size_t>(rows_), 0);
}

void DrawnScreen::forgetRows(int first, int end) {
  for (int row = std::max(0, first); row < std::min(end, rows_); ++row) {
    known_[static_cast<std::size_t>(row)] = 0;
  }
}

}  // namespace rhythmate::host
