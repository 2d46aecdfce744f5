#pragma once
// Which cells differ, as the terminal shows them, between what a writer
// believes the terminal shows and the target: reckoned once a picture, from
// the state every way of drawing starts from, and asked by each of them for
// the cells drawing has not reached yet (drawing a row touches no other, and
// within a row nothing right of the cell being drawn). Held as bits, so that
// a way of drawing visits the cells that differ and passes over the rest
// without a branch a cell.
#include <array>
#include <bit>
#include <cstdint>

#include "platform/terminal/screen.h"

namespace dialdex::platform {

// One bit a column of a row: column c is bit c-1 of the 128.
class RowBits {
 public:
  void Set(int column) { words_[static_cast<std::size_t>((column - 1) / 64)] |= Bit(column); }
  bool Has(int column) const { return (words_[static_cast<std::size_t>((column - 1) / 64)] & Bit(column)) != 0; }
  bool Any() const { return (words_[0] | words_[1]) != 0; }
  // `visit(column)` for each column from `from` to `to` that is set, left to right.
  template <typename Visit>
  void ForEach(int from, int to, Visit visit) const {
    for (int w = 0; w < 2; ++w) {
      std::uint64_t bits = words_[static_cast<std::size_t>(w)];
      while (bits != 0) {
        const int column = 64 * w + std::countr_zero(bits) + 1;
        bits &= bits - 1;
        if (column > to) return;
        if (column >= from) visit(column);
      }
    }
  }

 private:
  static std::uint64_t Bit(int column) { return std::uint64_t{1} << ((column - 1) % 64); }
  std::array<std::uint64_t, 2> words_{};
};

class CellChanges {
 public:
  CellChanges(const ScreenGrid& shown, const ScreenGrid& target);
  bool Row(int row) const { return rows_[static_cast<std::size_t>(row)].Any(); }
  const RowBits& Cells(int row) const { return rows_[static_cast<std::size_t>(row)]; }

 private:
  std::array<RowBits, kScreenRows + 1> rows_{};
};

// The same for a row erased in background `bg`: the cells a blank of that
// background does not show.
RowBits ErasedChanges(const ScreenGrid& target, int row, int bg);

}  // namespace dialdex::platform
