#include "platform/terminal/renderer.h"

#include <algorithm>

#include "platform/terminal/charset.h"

namespace dialdex::platform {
namespace {

using Line = std::array<Cell, kScreenColumns + 1>;  // 1-based; [0] unused

bool IsBlank(const Cell& c) { return c.ch == ' ' || c.ch == 0; }
int Background(std::uint8_t attr) { return (attr >> 4) & 7; }

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string Cup(int column, int row) {
  if (column == 1 && row == 1) return "\x1b[H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Sgr(std::optional<std::uint8_t> from, std::uint8_t to) {
  bool bright = (to & 0x08) != 0, blink = (to & 0x80) != 0;
  std::string fg = std::to_string(30 + AnsiColour(to & 7));
  std::string bg = std::to_string(40 + AnsiColour(Background(to)));
  // Bright and blink go off only with a full reset, then everything is re-sent.
  if (!from || ((*from & 0x08) && !bright) || ((*from & 0x80) && !blink)) {
    return std::string("\x1b[0;") + (bright ? "1;" : "") + (blink ? "5;" : "") + fg + ";" + bg + "m";
  }
  std::string params;
  auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
  if (bright && !(*from & 0x08)) add("1");
  if (blink && !(*from & 0x80)) add("5");
  if ((*from & 7) != (to & 7)) add(fg);
  if (Background(*from) != Background(to)) add(bg);
  return params.empty() ? std::string() : "\x1b[" + params + "m";
}

// One row's worth of output, with the terminal state it leaves behind. Cheap
// to copy, so different ways of drawing a row can be tried and the shortest kept.
struct Writer {
  Charset charset;
  int row;
  std::optional<std::uint8_t> pen;
  int column = 0, cursorRow = 0;  // 0: unknown
  Line line{};                    // the shadow of this row
  std::string out;

  void MoveTo(int c, int r) {
    if (column == c && cursorRow == r) return;
    out += Cup(c, r);
    column = c;
    cursorRow = r;
  }
  void SetPen(std::uint8_t attr) {
    out += Sgr(pen, attr);
    pen = attr;
  }
  // A blank only needs the background right; keep the rest of the pen.
  void SetBackground(int bg) {
    if (pen && Background(*pen) == bg) return;
    SetPen(pen ? static_cast<std::uint8_t>((*pen & 0x8F) | (bg << 4)) : static_cast<std::uint8_t>(0x07 | (bg << 4)));
  }
  void Glyph(std::uint8_t ch) {
    if (charset == Charset::kUtf8) {
      out += Cp437Glyph(ch);
    } else {
      out += static_cast<char>(Cp437WireByte(ch));
    }
  }
  // Writes one cell at the cursor, which stands at column c of this row.
  void Put(int c, const Cell& cell) {
    if (IsBlank(cell)) {
      // When the background must change anyway, take the blank's own colours:
      // the text after it was most likely written with them.
      if (!pen || Background(*pen) != Background(cell.attr)) SetPen(cell.attr);
      Glyph(' ');
      line[c] = Cell{' ', *pen};
    } else {
      SetPen(cell.attr);
      Glyph(cell.ch);
      line[c] = cell;
    }
    if (c < kScreenColumns) {
      column = c + 1;
    } else {
      // A BBS terminal has gone on to the next line, an emulator waits to wrap:
      // either way the next output needs a position.
      column = cursorRow = 0;
    }
  }
  void EraseFrom(int c, int bg) {
    MoveTo(c, row);
    SetBackground(bg);
    out += "\x1b[K";
    for (int i = c; i <= kScreenColumns; ++i) line[i] = Cell{' ', *pen};
  }
  // The last cell of the screen. Written plainly, a BBS terminal would wrap
  // and scroll the whole screen up a line. A blank is erased in place with
  // CSI K. A glyph is written in column 79 and pushed into column 80 by
  // inserting a blank in front of it (CSI @), and column 79 is written again;
  // neither step writes column 80, so no terminal wraps. A terminal without
  // CSI @ keeps its old column 80 but still does not scroll.
  void PutLastCell(const Cell& last, const Cell& beforeLast) {
    if (IsBlank(last)) {
      EraseFrom(kScreenColumns, Background(last.attr));
      return;
    }
    MoveTo(kScreenColumns - 1, row);
    SetPen(last.attr);
    Glyph(last.ch);
    column = kScreenColumns;
    MoveTo(kScreenColumns - 1, row);
    out += "\x1b[@";
    line[kScreenColumns] = last;
    Put(kScreenColumns - 1, beforeLast);
  }

  // Draws the changed cells of `target`; from column `eraseFrom` on (0: not
  // at all) the row is cleared with CSI K instead.
  void DrawRow(const Line& target, int eraseFrom) {
    int end = eraseFrom ? eraseFrom - 1 : kScreenColumns;
    for (int c = 1; c <= end; ++c) {
      if (Renderer::LooksSame(line[c], target[c])) continue;
      if (row == kScreenRows && c == kScreenColumns) {
        PutLastCell(target[c], target[c - 1]);
        continue;
      }
      if (cursorRow == row && column > 0 && column < c && c - column < static_cast<int>(Cup(c, row).size())) {
        // Rewriting the few unchanged cells up to c may be cheaper than a jump.
        Writer bridge = *this;
        bridge.out.clear();
        for (int g = column; g < c; ++g) bridge.Put(g, target[g]);
        if (bridge.out.size() < Cup(c, row).size()) {
          bridge.out = out + bridge.out;
          *this = std::move(bridge);
        }
      }
      MoveTo(c, row);
      Put(c, target[c]);
    }
    if (eraseFrom) EraseFrom(eraseFrom, Background(target[kScreenColumns].attr));
  }
};

}  // namespace

bool Renderer::LooksSame(const Cell& a, const Cell& b) {
  if (IsBlank(a) && IsBlank(b)) return Background(a.attr) == Background(b.attr);
  return a == b;
}

void Renderer::Invalidate() {
  shadow_.reset();
  pen_.reset();
  column_ = row_ = 0;
}

std::string Renderer::Render(const ScreenState& state) {
  Renderer changes = *this;
  std::string out = changes.Draw(state);
  if (shadow_) {
    // When most of the screen changes, clearing it and drawing what is not
    // blank can be shorter than going over the old content.
    Renderer repaint = *this;
    repaint.Invalidate();
    std::string full = repaint.Draw(state);
    if (full.size() < out.size()) {
      *this = std::move(repaint);
      return full;
    }
  }
  *this = std::move(changes);
  return out;
}

std::string Renderer::Draw(const ScreenState& state) {
  std::string out;
  if (!shadow_) {
    // Clear in the background most of the screen uses, so it needs no more.
    std::array<int, 8> uses{};
    for (const Cell& c : state.grid.cells) ++uses[static_cast<std::size_t>(Background(c.attr))];
    int bg = static_cast<int>(std::max_element(uses.begin(), uses.end()) - uses.begin());
    auto attr = static_cast<std::uint8_t>(0x07 | (bg << 4));
    // BBS terminals home the cursor on CSI 2J, others do not: say where it is.
    out = Sgr(std::nullopt, attr) + "\x1b[2J\x1b[H";
    pen_ = attr;
    column_ = row_ = 1;
    shadow_.emplace();
    for (Cell& c : shadow_->cells) c = Cell{' ', attr};
  }

  for (int r = 1; r <= kScreenRows; ++r) {
    Writer base{charset_, r, pen_, column_, row_, {}, {}};
    Line target{};
    bool changed = false;
    for (int c = 1; c <= kScreenColumns; ++c) {
      base.line[c] = shadow_->At(c, r);
      target[c] = state.grid.At(c, r);
      changed = changed || !LooksSame(base.line[c], target[c]);
    }
    if (!changed) continue;

    Writer best = base;
    best.DrawRow(target, 0);
    // A blank tail of one background can go with CSI K from its first change.
    const Cell& last = target[kScreenColumns];
    if (IsBlank(last)) {
      int tail = kScreenColumns;
      while (tail > 1 && IsBlank(target[tail - 1]) && Background(target[tail - 1].attr) == Background(last.attr)) --tail;
      int firstChange = tail;
      while (firstChange <= kScreenColumns && LooksSame(base.line[firstChange], target[firstChange])) ++firstChange;
      if (firstChange <= kScreenColumns) {
        Writer erase = base;
        erase.DrawRow(target, firstChange);
        if (erase.out.size() < best.out.size()) best = std::move(erase);
      }
    }
    out += best.out;
    pen_ = best.pen;
    column_ = best.column;
    row_ = best.cursorRow;
    for (int c = 1; c <= kScreenColumns; ++c) shadow_->At(c, r) = best.line[c];
  }

  if (column_ != state.cursorColumn || row_ != state.cursorRow) {
    out += Cup(state.cursorColumn, state.cursorRow);
    column_ = state.cursorColumn;
    row_ = state.cursorRow;
  }
  return out;
}

}  // namespace dialdex::platform
