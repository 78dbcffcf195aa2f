#include "platform/scan_codes.h"

#include <array>
#include <string_view>

namespace rhythmate::scan {
namespace {

// US layout: the scan codes of the printable ASCII characters, row by row.
struct ScanRow {
  std::string_view plain;
  std::string_view shifted;
  std::array<Code, 13> codes;
};
// clang-format off
constexpr ScanRow kScanRows[] = {
    {"`1234567890-=", "~!@#$%^&*()_+", {41, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 43}},
    {"asdfghjkl;'", "ASDFGHJKL:\"", {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
    {"zxcvbnm,./", "ZXCVBNM<>?", {44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
};
// clang-format on

}  // namespace

Code usLayoutScan(char character) {
  if (character == ' ') return Space;
  for (const ScanRow& row : kScanRows) {
    for (std::size_t i = 0; i < row.plain.size(); ++i) {
      if (row.plain[i] == character || row.shifted[i] == character) return row.codes[i];
    }
  }
  return 0;
}

}  // namespace rhythmate::scan
