#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/draw_orders.h"
#include "platform/terminal/row_erase.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {
namespace {

// A cell's place as its index in the grid: a pass holds a few hundred.
struct Place {
  std::uint16_t index;
  int Column() const { return index % kScreenColumns + 1; }
  int Row() const { return index / kScreenColumns + 1; }
};

// What a pass may write with the pen as it is: its own cells, and any cell
// the pen shows correctly (the same attribute, or a blank of its background).
bool PenShows(std::uint8_t pen, const Cell& cell) {
  return IsBlank(cell) ? ((cell.attr ^ pen) & 0x70) == 0 : cell.attr == pen;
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
    const bool shows = PenShows(*w.Pen(), cell);
    if (!shows && right) return;
    bridge += w.GlyphBytes(cell);
    if (!right && shows) ++saved;
    // Each cell adds a byte at least to the bridge and one at most to what
    // it saves: once over, it stays over.
    if (bridge > move + saved) return;
  }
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
      // Too many unchanged cells before any changed blank: none after them
      // can be worth it either.
      if (++unchanged > kUnchangedWorthIt && last == 0) return;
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
void DrawPass(WireWriter& w, const ScreenGrid& target, std::span<const Place> cells) {
  for (const Place p : cells) {
    const Cell& cell = target.cells[p.index];
    if (LooksSame(w.Shown().cells[p.index], cell)) continue;
    const int column = p.Column(), row = p.Row();
    BridgeIfCheaper(w, target, column, row);
    w.PutAt(column, row, cell);
    WriteChangesAfter(w, target, row);
  }
}

// Erases rows where that saves; false when no row gains by it.
bool EraseRows(WireWriter& w, const RowErases& rowErases) {
  struct Erase {
    int row;
    RowErase at;
  };
  std::vector<Erase> erases;
  erases.reserve(kScreenRows);
  for (int r = 1; r <= kScreenRows; ++r)
    if (const RowErase e = rowErases[static_cast<std::size_t>(r)]; e.from) erases.push_back(Erase{r, e});
  // One background after the other, starting with the pen's.
  const int penBg = w.Pen() ? Background(*w.Pen()) : -1;
  auto key = [penBg](const Erase& e) { return e.at.bg == penBg ? -1 : e.at.bg; };
  std::stable_sort(erases.begin(), erases.end(), [&](const Erase& a, const Erase& b) { return key(a) < key(b); });
  for (const Erase& e : erases) w.EraseFrom(e.at.from, e.row, e.at.bg);
  return !erases.empty();
}

// The cells still to draw, in screen order within each group: glyphs by
// attribute (groups 0-255), blanks by background (256-263). One array sorted
// by group, not a vector a group: a change draws a few hundred cells.
class Groups {
 public:
  static constexpr int kBlanks = 256;

  // `erases`: those already made, or none.
  Groups(const ScreenGrid& target, const CellChanges& changes, const RowErases* erases) {
    std::array<std::uint16_t, kScreenColumns * kScreenRows> group;
    std::size_t n = 0;
    auto queue = [&](int c, int r) {
      if (IsLastCell(c, r)) return;
      const Cell& cell = target.At(c, r);
      const int g = IsBlank(cell) ? kBlanks + Background(cell.attr) : cell.attr;
      group[n] = static_cast<std::uint16_t>(g);
      queued_[n++] = Place{static_cast<std::uint16_t>((r - 1) * kScreenColumns + (c - 1))};
      ++size_[static_cast<std::size_t>(g)];
    };
    for (int r = 1; r <= kScreenRows; ++r) {
      if (!changes.Row(r)) continue;  // an erased row is a changed one
      const RowErase erase = erases ? (*erases)[static_cast<std::size_t>(r)] : RowErase{};
      const int end = erase.from ? erase.from - 1 : kScreenColumns;
      changes.Cells(r).ForEach(1, end, [&](int c) { queue(c, r); });
      if (erase.from) ErasedChanges(target, r, erase.bg).ForEach(erase.from, kScreenColumns, [&](int c) { queue(c, r); });
    }
    std::size_t at = 0;
    for (std::size_t g = 0; g < kCount; ++g) {
      start_[g] = at;
      at += size_[g];
    }
    for (int a = 0; a < kBlanks; ++a)
      if (size_[static_cast<std::size_t>(a)] != 0) glyphGroups_[glyphGroupCount_++] = static_cast<std::uint8_t>(a);
    std::array<std::size_t, kCount> next = start_;
    for (std::size_t k = 0; k < n; ++k) places_[next[group[k]]++] = queued_[k];
  }
  std::size_t Size(int g) const { return size_[static_cast<std::size_t>(g)]; }
  std::span<const Place> Cells(int g) const {
    return {places_.data() + start_[static_cast<std::size_t>(g)], size_[static_cast<std::size_t>(g)]};
  }
  void Drop(int g) { size_[static_cast<std::size_t>(g)] = 0; }
  // The glyph groups that had cells, in ascending order.
  std::span<const std::uint8_t> GlyphGroups() const { return {glyphGroups_.data(), glyphGroupCount_}; }

 private:
  static constexpr std::size_t kCount = kBlanks + 8;
  std::array<std::size_t, kCount> size_{}, start_{};
  std::array<Place, kScreenColumns * kScreenRows> queued_, places_;
  std::array<std::uint8_t, kBlanks> glyphGroups_;
  std::size_t glyphGroupCount_ = 0;
};

// `changes` from `w` before `erases` (those made, or none).
void DrawPasses(WireWriter& w, const ScreenGrid& target, const CellChanges& changes, const RowErases* erases) {
  Groups groups(target, changes, erases);

  // Glyph passes: next the one whose colour change is cheapest, the larger on a tie.
  for (;;) {
    int next = -1;
    std::size_t nextCost = 0;
    for (const int a : groups.GlyphGroups()) {
      const std::size_t size = groups.Size(a);
      if (size == 0) continue;
      std::size_t cost = SgrSize(w.Pen(), static_cast<std::uint8_t>(a));
      if (next < 0 || cost < nextCost || (cost == nextCost && size > groups.Size(next))) {
        next = a;
        nextCost = cost;
      }
    }
    if (next < 0) break;
    w.SetPen(static_cast<std::uint8_t>(next));
    DrawPass(w, target, groups.Cells(next));
    groups.Drop(next);
  }

  // Blanks no glyph pass went over, the pen's background first.
  const int firstBg = w.Pen() ? Background(*w.Pen()) : 0;
  for (int i = 0; i < 8; ++i) {
    const int bg = (firstBg + i) % 8;
    const std::span<const Place> cells = groups.Cells(Groups::kBlanks + bg);
    bool any = std::any_of(cells.begin(), cells.end(), [&](const Place p) {
      return !LooksSame(w.Shown().cells[p.index], target.cells[p.index]);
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
void DrawInColourPasses(WireWriter& w, const ScreenGrid& target, const DrawStart& start) {
  WireWriter unerased = w;
  const bool erased = EraseRows(w, start.erases);
  DrawPasses(w, target, start.changes, erased ? &start.erases : nullptr);
  if (!erased) return;
  DrawPasses(unerased, target, start.changes, nullptr);
  if (unerased.Out().size() < w.Out().size()) w = std::move(unerased);
}

}  // namespace dialdex::platform
