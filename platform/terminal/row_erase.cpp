#include "platform/terminal/row_erase.h"

#include <array>

#include "platform/terminal/sgr.h"

namespace dialdex::platform {

RowErase BestRowErase(const WireWriter& w, const ScreenGrid& target, int row) {
  // Erase in the background most of the row's blanks are to have.
  std::array<int, 8> uses{};
  for (int c = 1; c <= kScreenColumns; ++c)
    if (IsBlank(target.At(c, row))) ++uses[static_cast<std::size_t>(Background(target.At(c, row).attr))];
  int bg = 0;
  for (int b = 1; b < 8; ++b)
    if (uses[static_cast<std::size_t>(b)] > uses[static_cast<std::size_t>(bg)]) bg = b;
  if (uses[static_cast<std::size_t>(bg)] == 0) return {};

  // Cells written less (a byte and often a move each) against the bytes of
  // the erase itself (a move, CSI K, perhaps a colour).
  constexpr int kEraseCost = 7;
  const Cell erased{' ', static_cast<std::uint8_t>(bg << 4)};
  RowErase best;
  int gain = 0, bestGain = kEraseCost;
  for (int c = kScreenColumns; c >= 1; --c) {
    const Cell& want = target.At(c, row);
    gain += (LooksSame(w.Shown().At(c, row), want) ? 0 : 1) - (LooksSame(erased, want) ? 0 : 1);
    if (gain > bestGain) {
      bestGain = gain;
      best = RowErase{c, bg};
    }
  }
  return best;
}

}  // namespace dialdex::platform
