#pragma once
// The terminal as the renderer believes it to be (what it shows, its pen and
// its cursor) and the writes that change it, each appended to one output.
// A value type: a way of drawing can be tried on a copy and thrown away.
#include <array>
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
  if (a == b) return true;  // most cells asked about: decided at once
  return IsBlank(a) && IsBlank(b) && ((a.attr ^ b.attr) & 0x70) == 0;
}

// A row the same in both grids byte for byte: most rows of a change are, and
// this is far cheaper than LooksSame cell by cell (which still decides for a
// row that differs only in the pen of a blank).
inline bool RowsEqual(const ScreenGrid& a, const ScreenGrid& b, int row) {
  return std::memcmp(&a.At(1, row), &b.At(1, row), kScreenColumns * sizeof(Cell)) == 0;
}

class WireWriter {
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
 public:
  explicit WireWriter(Charset charset, TerminalCaps caps = {}) : charset_(charset), caps_(caps) {}
  // What else the terminal understands; the bytes already written stay.
  void SetCaps(TerminalCaps caps) { caps_ = caps; }
  const TerminalCaps& Caps() const { return caps_; }

  // CSI 2J in the background of `attr`; where the cursor is stays unknown
  // until the next move, which is absolute.
  void Clear(std::uint8_t attr);

  void MoveTo(int column, int row) {
    // Most cells drawn follow the one before: no move to weigh.
    if (column == column_ && row == row_ && column_ > 0) return;
    Move(column, row);
  }
  void SetPen(std::uint8_t attr) {
    if (pen_ != attr) ChangePen(attr);  // asked for every cell written
  }
  // A blank only needs the background right; the rest of the pen stays.
  void SetBackground(int bg);
  // Writes `cell` where the cursor stands. Never the last cell of the
  // screen: that one goes through PutLastCell.
  void Put(const Cell& cell) {
    Cell& shown = shown_.At(column_, row_);
    if (IsBlank(cell)) {
      // When the background must change anyway, take the blank's own colours:
      // the text after it was most likely written with them.
      if (!pen_ || ((*pen_ ^ cell.attr) & 0x70) != 0) SetPen(cell.attr);
      Glyph(' ');
      shown = Cell{' ', *pen_};
    } else {
      SetPen(cell.attr);
      Glyph(cell.ch);
      shown = cell;
    }
    if (column_ < kScreenColumns) {
      ++column_;
    } else {
      // A BBS terminal has gone on to the next line, an emulator waits to wrap:
      // either way the next output needs a position.
      column_ = row_ = 0;
    }
  }
  // Moves to (column, row) and writes `cell` there.
  void PutAt(int column, int row, const Cell& cell) {
    MoveTo(column, row);
    Put(cell);
  }
  // CSI K from `column` on, in background `bg`.
  void EraseFrom(int column, int row, int bg);
  // The last cell of the screen, without letting a BBS terminal scroll;
  // `beforeLast` is what column 79 of row 25 is to show.
  void PutLastCell(const Cell& last, const Cell& beforeLast);

  // Bytes the glyph of a cell takes on the wire.
  std::size_t GlyphBytes(const Cell& cell) const {
    if (charset_ != Charset::kUtf8 || IsBlank(cell)) return 1;
    return Cp437Glyph(cell.ch).size();
  }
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

  // All that drawing within one row can change: a row may be drawn one way,
  // set back and drawn another, without copying the whole writer.
  class RowMark {
   public:
    RowMark(const WireWriter& w, int row);
    // The bytes written since the mark was taken.
    std::size_t Written(const WireWriter& w) const { return w.out_.size() - outSize_; }

   private:
    friend class WireWriter;
    int row_;
    std::array<Cell, kScreenColumns> cells_;
    std::optional<std::uint8_t> pen_;
    int column_, cursorRow_;
    Run run_;
    std::size_t outSize_;
  };
  // Back to what the mark saw: the row, the pen, the cursor and the output.
  void Restore(const RowMark& mark);
  // Back to `before`, then on to `after` as if `written` (what was written
  // between the two) had been written again.
  void Restore(const RowMark& before, std::string_view written, const RowMark& after);
  std::string OutSince(const RowMark& mark) const { return out_.substr(mark.outSize_); }
  // A glyph written next is no copy of the one before.
  void EndRun() { run_ = Run{}; }

 private:
  void Glyph(std::uint8_t ch) {
    if (caps_.rep) {
      RepGlyph(ch);
    } else if (charset_ == Charset::kUtf8) {
      out_ += Cp437Glyph(ch);
    } else {
      out_ += static_cast<char>(Cp437WireByte(ch));
    }
  }
  void RepGlyph(std::uint8_t ch);
  void Move(int column, int row);
  void ChangePen(std::uint8_t attr);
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
