#include <algorithm>
#include <array>
#include <vector>

#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/draw_orders.h"
#include "platform/terminal/row_erase.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {
namespace {

struct Place {
  int column, row;
};

// What a pass may write with the pen as it is: its own cells, and any cell
// the pen shows correctly (the same attribute, or a blank of its background).
bool PenShows(std::uint8_t pen, const Cell& cell) {
  return IsBlank(cell) ? Background(cell.attr) == Background(pen) : cell.attr == pen;
}

bool IsLastCell(int column, int row) { return column == kScreenColumns && row == kScreenRows; }

// Rewrites the cells from the cursor up to column c of the row when that
// costs less than a move. Cells the pen shows correctly are written right,
// and those that were wrong count in favour: each would need writing later
// anyway. A cell of a later pass may be written over in the pen's colour, as
// it is drawn again in its turn; a cell already right is never spoilt.
void BridgeIfCheaper(WireWriter& w, const ScreenGrid& target, int c, int row) {
  if (w.Row() != row || w.Column() <= 0 || w.Column() >= c || !w.Pen()) return;
  const std::size_t move = w.MoveBytes(c, row);
  std::size_t bridge = 0, saved = 0;
  for (int g = w.Column(); g < c; ++g) {
    const Cell& cell = target.At(g, row);
    const bool right = LooksSame(w.Shown().At(g, row), cell);
    if (!PenShows(*w.Pen(), cell) && right) return;
    bridge += w.GlyphBytes(cell);
    if (!right && PenShows(*w.Pen(), cell)) ++saved;
    if (bridge > move + saved + kScreenColumns) return;
  }
  if (bridge > move + saved) return;
  for (int g = w.Column(); g < c; ++g) {
    const Cell& cell = target.At(g, row);
    w.Put(PenShows(*w.Pen(), cell) ? cell : Cell{cell.ch, *w.Pen()});
  }
}

// Changed blanks right of the cursor (left by a longer old text) cost a byte
// each now and a move later: they go now, with the few unchanged cells the
// pen shows between them.
void WriteChangesAfter(WireWriter& w, const ScreenGrid& target, int row) {
  constexpr int kUnchangedWorthIt = 4;  // about what a move costs
  if (w.Row() != row || w.Column() <= 0) return;
  int last = 0, unchanged = 0, unchangedBefore = 0;
  for (int c = w.Column(); c < kScreenColumns || (c == kScreenColumns && row < kScreenRows); ++c) {
    const Cell& cell = target.At(c, row);
    if (!PenShows(*w.Pen(), cell)) break;
    if (LooksSame(w.Shown().At(c, row), cell)) {
      ++unchanged;
    } else if (IsBlank(cell)) {
      last = c;
      unchangedBefore = unchanged;
    } else {
      break;  // a cell of the pass itself: it is drawn in its turn
    }
  }
  if (last == 0 || unchangedBefore > kUnchangedWorthIt) return;
  for (int c = w.Column(); c <= last; ++c) w.Put(target.At(c, row));
}

// Draws, in screen order, those of `cells` that still differ.
void DrawPass(WireWriter& w, const ScreenGrid& target, const std::vector<Place>& cells) {
  for (const Place& p : cells) {
    const Cell& cell = target.At(p.column, p.row);
    if (LooksSame(w.Shown().At(p.column, p.row), cell)) continue;
    BridgeIfCheaper(w, target, p.column, p.row);
    w.PutAt(p.column, p.row, cell);
    WriteChangesAfter(w, target, p.row);
  }
}

// Erases rows where that saves; false when no row gains by it.
bool EraseRows(WireWriter& w, const ScreenGrid& target) {
  struct Erase {
    int row;
    RowErase at;
  };
  std::vector<Erase> erases;
  for (int r = 1; r <= kScreenRows; ++r)
    if (RowErase e = BestRowErase(w, target, r); e.from) erases.push_back(Erase{r, e});
  // One background after the other, starting with the pen's.
  const int penBg = w.Pen() ? Background(*w.Pen()) : -1;
  auto key = [penBg](const Erase& e) { return e.at.bg == penBg ? -1 : e.at.bg; };
  std::stable_sort(erases.begin(), erases.end(), [&](const Erase& a, const Erase& b) { return key(a) < key(b); });
  for (const Erase& e : erases) w.EraseFrom(e.at.from, e.row, e.at.bg);
  return !erases.empty();
}

void DrawPasses(WireWriter& w, const ScreenGrid& target) {
  // The cells still to draw: glyphs by attribute, blanks by background.
  std::array<std::vector<Place>, 256> glyphs;
  std::array<std::vector<Place>, 8> blanks;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = target.At(c, r);
      if (IsLastCell(c, r) || LooksSame(w.Shown().At(c, r), cell)) continue;
      if (IsBlank(cell)) {
        blanks[static_cast<std::size_t>(Background(cell.attr))].push_back(Place{c, r});
      } else {
        glyphs[cell.attr].push_back(Place{c, r});
      }
    }
  }

  // Glyph passes: next the one whose colour change is cheapest, the larger on a tie.
  for (;;) {
    int next = -1;
    std::size_t nextCost = 0;
    for (int a = 0; a < 256; ++a) {
      const auto& cells = glyphs[static_cast<std::size_t>(a)];
      if (cells.empty()) continue;
      std::size_t cost = SgrSize(w.Pen(), static_cast<std::uint8_t>(a));
      if (next < 0 || cost < nextCost ||
          (cost == nextCost && cells.size() > glyphs[static_cast<std::size_t>(next)].size())) {
        next = a;
        nextCost = cost;
      }
    }
    if (next < 0) break;
    w.SetPen(static_cast<std::uint8_t>(next));
    DrawPass(w, target, glyphs[static_cast<std::size_t>(next)]);
    glyphs[static_cast<std::size_t>(next)].clear();
  }

  // Blanks no glyph pass went over, the pen's background first.
  const int firstBg = w.Pen() ? Background(*w.Pen()) : 0;
  for (int i = 0; i < 8; ++i) {
    const int bg = (firstBg + i) % 8;
    auto& cells = blanks[static_cast<std::size_t>(bg)];
    bool any = std::any_of(cells.begin(), cells.end(), [&](const Place& p) {
      return !LooksSame(w.Shown().At(p.column, p.row), target.At(p.column, p.row));
    });
    if (!any) continue;
    w.SetBackground(bg);
    DrawPass(w, target, cells);
  }

  if (!LooksSame(w.Shown().At(kScreenColumns, kScreenRows), target.At(kScreenColumns, kScreenRows)))
    w.PutLastCell(target.At(kScreenColumns, kScreenRows), target.At(kScreenColumns - 1, kScreenRows));
}

}  // namespace

// Erasing a row also takes away its cells of other colours, which must then
// be drawn again: the passes are also tried without the erases.
void DrawInColourPasses(WireWriter& w, const ScreenGrid& target) {
  WireWriter unerased = w;
  const bool erased = EraseRows(w, target);
  DrawPasses(w, target);
  if (!erased) return;
  DrawPasses(unerased, target);
  if (unerased.Out().size() < w.Out().size()) w = std::move(unerased);
}

}  // namespace dialdex::platform
