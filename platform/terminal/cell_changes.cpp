/*
 * Marks as one bit a column which cells drawing still has to change, comparing the target either
 * with the shown screen or with a row erased to one background.
 */
#include "platform/terminal/cell_changes.h"

#include "platform/terminal/sgr.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {

CellChanges::CellChanges(const ScreenGrid& shown, const ScreenGrid& target) {
  for (int r = 1; r <= kScreenRows; ++r) {
    // An equal row keeps its zeroed bits, so Row() answers false.
    if (RowsEqual(shown, target, r)) continue;
    RowBits& bits = rows_[static_cast<std::size_t>(r)];
    for (int c = 1; c <= kScreenColumns; ++c)
      if (!LooksSame(shown.At(c, r), target.At(c, r))) bits.Set(c);
  }
}

RowBits ErasedChanges(const ScreenGrid& target, int row, int bg) {
  RowBits bits;
  for (int c = 1; c <= kScreenColumns; ++c) {
    const Cell& cell = target.At(c, row);
    if (!IsBlank(cell) || Background(cell.attr) != bg) bits.Set(c);
  }
  return bits;
}

}  // namespace dialdex::platform
