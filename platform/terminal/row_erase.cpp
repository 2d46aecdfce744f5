#include "platform/terminal/row_erase.h"

#include <algorithm>
#include <array>

#include "platform/terminal/sgr.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {
namespace {

constexpr int kMove = 4, kEraseCost = 7;  // bytes, about

// The cells to write in a row's tail and what writing them costs.
struct Tail {
  int cost = 0, next = 0;  // next: the leftmost cell to write so far
  void Prepend(int column) {
    cost += next ? 1 + std::min(next - column - 1, kMove) : kMove + 1;
    next = column;
  }
};

}  // namespace

RowErase BestRowErase(const CellChanges& changes, const ScreenGrid& target, int row) {
  // Nothing to write without the erase: it cannot save.
  if (!changes.Row(row)) return {};
  // Erase in the background most of the row's blanks are to have.
  std::array<int, 8> uses{};
  for (int c = 1; c <= kScreenColumns; ++c)
    if (IsBlank(target.At(c, row))) ++uses[static_cast<std::size_t>(Background(target.At(c, row).attr))];
  int bg = 0;
  for (int b = 1; b < 8; ++b)
    if (uses[static_cast<std::size_t>(b)] > uses[static_cast<std::size_t>(bg)]) bg = b;
  if (uses[static_cast<std::size_t>(bg)] == 0) return {};

  // What drawing the row from a column on costs, with the erase and without:
  // a byte a cell to write, the cheaper of rewriting or a move across each gap
  // between them, a move to the first. Kept for the row's tail as the column
  // goes left, and set against the erase itself (a move, CSI K, a colour).
  const Cell erased{' ', static_cast<std::uint8_t>(bg << 4)};
  const RowBits& changed = changes.Cells(row);
  Tail without, with;
  RowErase best;
  int bestGain = kEraseCost;
  for (int c = kScreenColumns; c >= 1; --c) {
    const Cell& want = target.At(c, row);
    if (changed.Has(c)) without.Prepend(c);
    if (!LooksSame(erased, want)) with.Prepend(c);
    if (const int gain = without.cost - with.cost; gain > bestGain) {
      bestGain = gain;
      best = RowErase{c, bg};
    }
  }
  return best;
}

RowErases BestRowErases(const CellChanges& changes, const ScreenGrid& target) {
  RowErases erases{};
  for (int r = 1; r <= kScreenRows; ++r) erases[static_cast<std::size_t>(r)] = BestRowErase(changes, target, r);
  return erases;
}

}  // namespace dialdex::platform
