#pragma once
// The terminal as the renderer believes it to be (what it shows, its pen and
// its cursor) and the writes that change it, each appended to one output.
// A value type: a way of drawing can be tried on a copy and thrown away.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal_caps.h"

namespace dialdex::platform {

// Inline: every way of drawing asks these of each cell, several times over.
inline bool IsBlank(const Cell& c) { return c.ch == ' ' || c.ch == 0; }
// Two cells look alike on the terminal: a blank shows only its background.
inline bool LooksSame(const Cell& a, const Cell& b) {
  if (IsBlank(a) && IsBlank(b)) return ((a.attr ^ b.attr) & 0x70) == 0;
  return a == b;
}

// A row the same in both grids byte for byte: most rows of a change are, and
// this is far cheaper than LooksSame cell by cell (which still decides for a
// row that differs only in the pen of a blank).
inline bool RowsEqual(const ScreenGrid& a, const ScreenGrid& b, int row) {
  return std::memcmp(&a.At(1, row), &b.At(1, row), kScreenColumns * sizeof(Cell)) == 0;
}

class WireWriter {
 public:
  explicit WireWriter(Charset charset, TerminalCaps caps = {}) : charset_(charset), caps_(caps) {}
  // What else the terminal understands; the bytes already written stay.
  void SetCaps(TerminalCaps caps) { caps_ = caps; }
  const TerminalCaps& Caps() const { return caps_; }

  // CSI 2J in the background of `attr`; where the cursor is stays unknown
  // until the next move, which is absolute.
  void Clear(std::uint8_t attr);

  void MoveTo(int column, int row);
  void SetPen(std::uint8_t attr);
  // A blank only needs the background right; the rest of the pen stays.
  void SetBackground(int bg);
  // Writes `cell` where the cursor stands. Never the last cell of the
  // screen: that one goes through PutLastCell.
  void Put(const Cell& cell);
  // Moves to (column, row) and writes `cell` there.
  void PutAt(int column, int row, const Cell& cell);
  // CSI K from `column` on, in background `bg`.
  void EraseFrom(int column, int row, int bg);
  // The last cell of the screen, without letting a BBS terminal scroll;
  // `beforeLast` is what column 79 of row 25 is to show.
  void PutLastCell(const Cell& last, const Cell& beforeLast);

  // Bytes the glyph of a cell takes on the wire.
  std::size_t GlyphBytes(const Cell& cell) const;
  // Bytes of the shortest move from the cursor to (column, row).
  std::size_t MoveBytes(int column, int row) const;

  const ScreenGrid& Shown() const { return shown_; }
  ScreenGrid& Shown() { return shown_; }
  std::optional<std::uint8_t> Pen() const { return pen_; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  bool Known() const { return known_; }
  const std::string& Out() const { return out_; }
  // The output so far, handed over; the writer goes on with an empty one.
  std::string TakeOut();
  // Puts back output taken before, with what was written since after it.
  void PrependOut(std::string before);

 private:
  // The same glyph written again straight after itself: on a terminal with
  // REP the copies after the first become one CSI n b where that is shorter.
  struct Run {
    char glyph[4] = {};        // the first glyph (UTF-8 of CP437 is 3 bytes at most)
    std::size_t glyphSize = 0;
    std::size_t tailSize = 0;  // bytes of what stands for the copies
    bool tailIsRep = false;    // a CSI n b, or the copies written out
    std::size_t end = 0;       // where the run ends in out_ (0: no run)
    int copies = 0;
  };
  void Glyph(std::uint8_t ch);
  bool ExtendsRun(std::string_view glyph) const;

  Charset charset_;
  TerminalCaps caps_;
  Run run_;
  bool known_ = false;                // nothing is known before the first clear
  ScreenGrid shown_;
  std::optional<std::uint8_t> pen_;   // attribute the terminal writes with
  int column_ = 0, row_ = 0;          // 0: not known
  std::string out_;
};

}  // namespace dialdex::platform
