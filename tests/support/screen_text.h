#pragma once
// The glyphs of a screen row, columns from..to, as CP437 bytes: what tests
// compare a screen with.
#include <string>

#include "platform/terminal/screen.h"

namespace dialdex::test_support {

inline std::string ScreenRow(const platform::ScreenGrid& grid, int row, int from = 1,
                             int to = platform::kScreenColumns) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(grid.At(c, row).ch);
  return s;
}

}  // namespace dialdex::test_support
