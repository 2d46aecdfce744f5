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

// Draws the cells of the row from `from` to `to` that `changed` holds.
void DrawCells(WireWriter& w, const ScreenGrid& target, int row, int from, int to, const RowBits& changed) {
  changed.ForEach(from, to, [&](int c) {
    if (row == kScreenRows && c == kScreenColumns) {
      w.PutLastCell(target.At(c, row), target.At(c - 1, row));
      return;
    }
    BridgeIfCheaper(w, target, c, row);
    w.PutAt(c, row, target.At(c, row));
  });
}

}  // namespace

void DrawInScreenOrder(WireWriter& w, const ScreenGrid& target, const DrawStart& start) {
  for (int r = 1; r <= kScreenRows; ++r) {
    if (!start.changes.Row(r)) continue;
    // Each row's bytes are weighed on their own: no run of copies goes on
    // from the row before.
    w.EndRun();
    // A row no erase could shorten is drawn in place; one that could is drawn
    // both ways from the erase on (the cells before it go alike), and the
    // shorter kept.
    const RowErase at = start.erases[static_cast<std::size_t>(r)];
    const RowBits& changed = start.changes.Cells(r);
    if (!at.from) {
      DrawCells(w, target, r, 1, kScreenColumns, changed);
      continue;
    }
    DrawCells(w, target, r, 1, at.from - 1, changed);
    const WireWriter::RowMark before(w, r);
    w.EraseFrom(at.from, r, at.bg);
    DrawCells(w, target, r, at.from, kScreenColumns, ErasedChanges(target, r, at.bg));
    const WireWriter::RowMark erased(w, r);
    const std::string erasedBytes = w.OutSince(before);
    w.Restore(before);
    DrawCells(w, target, r, at.from, kScreenColumns, changed);
    if (erasedBytes.size() < before.Written(w)) w.Restore(before, erasedBytes, erased);
  }
  w.EndRun();
}

}  // namespace dialdex::platform
