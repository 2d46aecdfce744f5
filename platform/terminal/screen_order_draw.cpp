#include <algorithm>

#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/draw_orders.h"
#include "platform/terminal/row_erase.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {
namespace {

// The SGR bytes Put would send for `cell` with the pen at `pen`, and the pen after.
std::size_t PenBytes(std::optional<std::uint8_t>& pen, const Cell& cell) {
  if (IsBlank(cell) && pen && Background(*pen) == Background(cell.attr)) return 0;
  std::size_t n = SgrSize(pen, cell.attr);
  pen = cell.attr;
  return n;
}

// Rewrites the cells from the cursor up to column c of the row when that is
// cheaper than moving there: both ways end with the cell at c written.
void BridgeIfCheaper(WireWriter& w, const ScreenGrid& target, int c, int row) {
  if (w.Row() != row || w.Column() <= 0 || w.Column() >= c) return;
  const std::size_t move = w.MoveBytes(c, row);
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

void DrawCells(WireWriter& w, const ScreenGrid& target, int row, int from, int to) {
  for (int c = from; c <= to; ++c) {
    if (LooksSame(w.Shown().At(c, row), target.At(c, row))) continue;
    if (row == kScreenRows && c == kScreenColumns) {
      w.PutLastCell(target.At(c, row), target.At(c - 1, row));
      continue;
    }
    BridgeIfCheaper(w, target, c, row);
    w.PutAt(c, row, target.At(c, row));
  }
}

// Draws the changed cells of one row, erasing it from `erase.from` on first
// when that is given.
void DrawRow(WireWriter& w, const ScreenGrid& target, int row, RowErase erase) {
  if (!erase.from) {
    DrawCells(w, target, row, 1, kScreenColumns);
    return;
  }
  DrawCells(w, target, row, 1, erase.from - 1);
  w.EraseFrom(erase.from, row, erase.bg);
  DrawCells(w, target, row, erase.from, kScreenColumns);
}

bool RowChanged(const WireWriter& w, const ScreenGrid& target, int row) {
  if (RowsEqual(w.Shown(), target, row)) return false;
  for (int c = 1; c <= kScreenColumns; ++c)
    if (!LooksSame(w.Shown().At(c, row), target.At(c, row))) return true;
  return false;
}

}  // namespace

void DrawInScreenOrder(WireWriter& w, const ScreenGrid& target, const RowErases& erases) {
  for (int r = 1; r <= kScreenRows; ++r) {
    if (!RowChanged(w, target, r)) continue;
    // Each row's bytes are weighed on their own: no run of copies goes on
    // from the row before.
    w.EndRun();
    // A row no erase could shorten is drawn in place; one that could is drawn
    // both ways, and the shorter kept.
    if (const RowErase at = erases[static_cast<std::size_t>(r)]; at.from) {
      const WireWriter::RowMark before(w, r);
      DrawRow(w, target, r, at);
      const WireWriter::RowMark erased(w, r);
      const std::string erasedBytes = w.OutSince(before);
      w.Restore(before);
      DrawRow(w, target, r, RowErase{});
      if (erasedBytes.size() < before.Written(w)) w.Restore(before, erasedBytes, erased);
    } else {
      DrawRow(w, target, r, RowErase{});
    }
  }
  w.EndRun();
}

}  // namespace dialdex::platform
