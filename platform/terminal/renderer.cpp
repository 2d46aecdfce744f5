#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/terminal/draw_orders.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {
namespace {

// Clear in the background most of the screen uses, so it needs no more, with
// the pen of the text most written on it: the clear's colour change is then
// the first pass's as well. Also how many cells that clear leaves wrong (all
// but the blanks of its background), counted in the same pass.
struct Clearing {
  std::uint8_t attr;
  std::size_t wrong;
};

Clearing ClearingFor(const ScreenGrid& grid) {
  std::array<int, 8> backgrounds{}, blanks{};
  std::array<int, 256> pens{};
  for (const Cell& c : grid.cells) {
    ++backgrounds[static_cast<std::size_t>(Background(c.attr))];
    if (IsBlank(c)) {
      ++blanks[static_cast<std::size_t>(Background(c.attr))];
    } else {
      ++pens[c.attr];
    }
  }
  const int bg = static_cast<int>(std::max_element(backgrounds.begin(), backgrounds.end()) - backgrounds.begin());
  // The first of the most used pens on that background.
  int most = -1;
  for (int a = 0; a < 256; ++a)
    if (Background(static_cast<std::uint8_t>(a)) == bg && pens[static_cast<std::size_t>(a)] > 0 &&
        (most < 0 || pens[static_cast<std::size_t>(a)] > pens[static_cast<std::size_t>(most)]))
      most = a;
  const std::uint8_t attr = most >= 0 ? static_cast<std::uint8_t>(most) : static_cast<std::uint8_t>(0x07 | (bg << 4));
  return {attr, grid.cells.size() - static_cast<std::size_t>(blanks[static_cast<std::size_t>(bg)])};
}

// Cells that are not blank, each a byte at least in any repaint.
std::size_t NotBlank(const ScreenGrid& grid) {
  std::size_t blanks = 0;
  for (const Cell& c : grid.cells) blanks += static_cast<std::size_t>(IsBlank(c));
  return grid.cells.size() - blanks;
}

constexpr std::size_t kClearBytes = 4;  // CSI 2J

using DrawOrder = void (*)(WireWriter&, const ScreenGrid&, const DrawStart&);
constexpr DrawOrder kOrders[] = {DrawInScreenOrder, DrawInColourPasses};

}  // namespace

bool Renderer::LooksSame(const Cell& a, const Cell& b) { return platform::LooksSame(a, b); }

void Renderer::Invalidate() { wire_ = WireWriter(charset_, caps_); }

void Renderer::SetCaps(TerminalCaps caps) {
  caps_ = caps;
  wire_.SetCaps(caps);
}

bool Renderer::ShowsAlready(const ScreenState& state) const {
  if (!wire_.Known() || wire_.Column() != state.cursorColumn || wire_.Row() != state.cursorRow) return false;
  if (std::memcmp(wire_.Shown().cells.data(), state.grid.cells.data(), sizeof state.grid.cells) == 0) return true;
  for (int r = 1; r <= kScreenRows; ++r) {
    if (RowsEqual(wire_.Shown(), state.grid, r)) continue;
    for (int c = 1; c <= kScreenColumns; ++c)
      if (!platform::LooksSame(wire_.Shown().At(c, r), state.grid.At(c, r))) return false;
  }
  return true;
}

// Every way of drawing is tried from what the terminal shows and from a
// cleared screen (when most of it changes, clearing and drawing what is not
// blank can be shorter); the shortest is sent.
std::string Renderer::Render(const ScreenState& state) {
  if (ShowsAlready(state)) return {};
  std::optional<WireWriter> best;
  auto consider = [&](WireWriter from, const DrawStart& start, DrawOrder draw) {
    draw(from, state.grid, start);
    from.MoveTo(state.cursorColumn, state.cursorRow);
    if (!best || from.Out().size() < best->Out().size()) best = std::move(from);
  };
  wire_.TakeOut();
  if (wire_.Known()) {
    const CellChanges changes(wire_.Shown(), state.grid);
    const RowErases erases = BestRowErases(changes, state.grid);
    for (DrawOrder draw : kOrders) consider(wire_, DrawStart{changes, erases}, draw);
  }
  // A repaint that cannot be shorter need not be reckoned: most changes stop here.
  if (best && best->Out().size() <= kClearBytes + NotBlank(state.grid)) {
    wire_ = std::move(*best);
    return wire_.TakeOut();
  }
  const Clearing clearing = ClearingFor(state.grid);
  WireWriter cleared = wire_;
  cleared.Clear(clearing.attr);
  // A repaint sends every cell the clear does not show, a byte each at least.
  const std::size_t atLeast = cleared.Out().size() + clearing.wrong;
  if (!best || atLeast < best->Out().size()) {
    const CellChanges changes(cleared.Shown(), state.grid);
    const RowErases erases = BestRowErases(changes, state.grid);
    for (DrawOrder draw : kOrders) consider(cleared, DrawStart{changes, erases}, draw);
  }
  wire_ = std::move(*best);
  return wire_.TakeOut();
}

std::string Renderer::RenderPart(const ScreenState& state, std::optional<std::size_t> budget, bool* drewAll) {
  if (drewAll) *drewAll = true;
  if (!budget) return Render(state);
  Renderer whole = *this;
  std::string all = whole.Render(state);
  if (all.size() <= *budget) {
    *this = std::move(whole);
    return all;
  }
  if (drewAll) *drewAll = false;
  // Each changed row is taken to cost its share of the whole difference.
  std::array<std::size_t, kScreenRows + 1> changed{};
  std::size_t total = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    if (wire_.Known() && RowsEqual(wire_.Shown(), state.grid, r)) continue;
    for (int c = 1; c <= kScreenColumns; ++c)
      if (!wire_.Known() || !platform::LooksSame(wire_.Shown().At(c, r), state.grid.At(c, r))) ++changed[r];
    total += changed[r];
  }
  ScreenState part{wire_.Shown(), state.cursorColumn, state.cursorRow};
  std::size_t taken = 0;
  for (int r = 1; r <= kScreenRows && taken * all.size() < *budget * total; ++r) {
    if (changed[static_cast<std::size_t>(r)] == 0) continue;
    for (int c = 1; c <= kScreenColumns; ++c) part.grid.At(c, r) = state.grid.At(c, r);
    taken += changed[static_cast<std::size_t>(r)];
  }
  return Render(part);
}

}  // namespace dialdex::platform
