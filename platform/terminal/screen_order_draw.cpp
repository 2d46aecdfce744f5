#include <algorithm>

#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/draw_orders.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {
namespace {

// The SGR bytes Put would send for `cell` with the pen at `pen`, and the pen after.
std::size_t PenBytes(std::optional<std::uint8_t>& pen, const Cell& cell) {
  if (IsBlank(cell) && pen && Background(*pen) == Background(cell.attr)) return 0;
  std::size_t n = Sgr(pen, cell.attr).size();
  pen = cell.attr;
  return n;
}

// Rewrites the cells from the cursor up to column c of the row when that is
// cheaper than moving there: both ways end with the cell at c written.
void BridgeIfCheaper(WireWriter& w, const ScreenGrid& target, int c, int row) {
  if (w.Row() != row || w.Column() <= 0 || w.Column() >= c) return;
  const std::size_t move = CursorMove(w.Column(), w.Row(), c, row).size();
  // Every rewritten cell costs a byte at least, and a colour change at most this.
  constexpr int kLongestSgr = 14;
  if (c - w.Column() > static_cast<int>(move) + kLongestSgr) return;
  std::optional<std::uint8_t> pen = w.Pen();
  std::size_t bridge = 0;
  for (int g = w.Column(); g < c; ++g) {
    bridge += PenBytes(pen, target.At(g, row)) + w.GlyphBytes(target.At(g, row));
  }
  bridge += PenBytes(pen, target.At(c, row));
  std::optional<std::uint8_t> stay = w.Pen();
  if (bridge >= move + PenBytes(stay, target.At(c, row))) return;
  for (int g = w.Column(); g < c; ++g) w.Put(target.At(g, row));
}

// Draws the changed cells of one row; from column `eraseFrom` on (0: not at
// all) the row is cleared with CSI K instead.
void DrawRow(WireWriter& w, const ScreenGrid& target, int row, int eraseFrom) {
  const int end = eraseFrom ? eraseFrom - 1 : kScreenColumns;
  for (int c = 1; c <= end; ++c) {
    if (LooksSame(w.Shown().At(c, row), target.At(c, row))) continue;
    if (row == kScreenRows && c == kScreenColumns) {
      w.PutLastCell(target.At(c, row), target.At(c - 1, row));
      continue;
    }
    BridgeIfCheaper(w, target, c, row);
    w.PutAt(c, row, target.At(c, row));
  }
  if (eraseFrom) w.EraseFrom(eraseFrom, row, Background(target.At(kScreenColumns, row).attr));
}

// The first column from which the row's blank tail differs from what is
// shown, when the tail is blank in one background; 0 otherwise.
int TailChange(const WireWriter& w, const ScreenGrid& target, int row) {
  const Cell& last = target.At(kScreenColumns, row);
  if (!IsBlank(last)) return 0;
  int tail = kScreenColumns;
  while (tail > 1 && IsBlank(target.At(tail - 1, row)) &&
         Background(target.At(tail - 1, row).attr) == Background(last.attr))
    --tail;
  for (int c = tail; c <= kScreenColumns; ++c)
    if (!LooksSame(w.Shown().At(c, row), target.At(c, row))) return c;
  return 0;
}

bool RowChanged(const WireWriter& w, const ScreenGrid& target, int row) {
  for (int c = 1; c <= kScreenColumns; ++c)
    if (!LooksSame(w.Shown().At(c, row), target.At(c, row))) return true;
  return false;
}

}  // namespace

void DrawInScreenOrder(WireWriter& w, const ScreenGrid& target) {
  std::string out = std::move(w.Out());
  for (int r = 1; r <= kScreenRows; ++r) {
    if (!RowChanged(w, target, r)) continue;
    w.Out().clear();
    WireWriter best = w;
    DrawRow(best, target, r, 0);
    if (int from = TailChange(w, target, r)) {
      WireWriter erase = w;
      DrawRow(erase, target, r, from);
      if (erase.Out().size() < best.Out().size()) best = std::move(erase);
    }
    w = std::move(best);
    out += w.Out();
  }
  w.Out() = std::move(out);
}

}  // namespace dialdex::platform
