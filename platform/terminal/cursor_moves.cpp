#include "platform/terminal/cursor_moves.h"

#include <cstdint>

#include "platform/terminal/screen.h"

namespace dialdex::platform {
namespace {

// A move's bytes, built without the heap: every way of drawing asks for
// moves to most of the cells it writes, and keeps the shortest.
class Seq {
 public:
  Seq() = default;
  explicit Seq(char c) { Add(c); }
  void Add(char c) { bytes_[size_++] = c; }
  void Add(const Seq& s) {
    for (std::size_t k = 0; k < s.size_; ++k) Add(s.bytes_[k]);
  }
  void AddNumber(int n) {
    char digits[12];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0) Add(digits[--count]);
  }
  void AddRepeated(char c, int n) {
    for (int k = 0; k < n; ++k) Add(c);
  }
  std::size_t Size() const { return size_; }
  std::string Str() const { return std::string(bytes_, size_); }
  friend Seq operator+(Seq a, const Seq& b) {
    a.Add(b);
    return a;
  }

 private:
  // The longest: a CR, 24 rows down, then 80 columns as digits; with room.
  char bytes_[48];
  std::size_t size_ = 0;
};

// CSI n <final>, where a count of 1 is the default and goes unsaid.
Seq Relative(int n, char final) {
  Seq s;
  s.Add('\x1b');
  s.Add('[');
  if (n != 1) s.AddNumber(n);
  s.Add(final);
  return s;
}

Seq Horizontal(int from, int to, const TerminalCaps& caps) {
  if (to == from) return {};
  if (to > from) return Relative(to - from, 'C');
  Seq back = Relative(from - to, 'D');
  if (caps.bs && from - to < static_cast<int>(back.Size())) {
    Seq bs;
    bs.AddRepeated('\b', from - to);
    return bs;
  }
  return back;
}

// Rows up or down with CSI n A/B only: the column stays whatever it was.
Seq Vertical(int from, int to) {
  if (to == from) return {};
  return to < from ? Relative(from - to, 'A') : Relative(to - from, 'B');
}

// Rows down from column 1, where LF is safe whatever the line does to it: a
// terminal keeps the column, a host that turns LF into CR LF brings it back
// to column 1, and both leave the cursor at column 1. Going down the cursor
// stands on rows above `to`, never on row 25.
Seq DownFromColumnOne(int from, int to) {
  if (to <= from) return Vertical(from, to);
  Seq down = Relative(to - from, 'B');
  if (to - from < static_cast<int>(down.Size())) {
    Seq lf;
    lf.AddRepeated('\n', to - from);
    return lf;
  }
  return down;
}

void KeepShorter(Seq& best, const Seq& candidate) {
  if (candidate.Size() < best.Size()) best = candidate;
}

Seq Absolute(int column, int row) {
  Seq s;
  s.Add('\x1b');
  s.Add('[');
  if (row != 1 || column != 1) s.AddNumber(row);
  if (column != 1) {
    s.Add(';');
    s.AddNumber(column);
  }
  s.Add('H');
  return s;
}

Seq BestMove(int fromColumn, int fromRow, int column, int row, const TerminalCaps& caps) {
  const bool known = fromColumn >= 1 && fromColumn <= kScreenColumns && fromRow >= 1 && fromRow <= kScreenRows;
  if (known && fromColumn == column && fromRow == row) return {};
  Seq best = Absolute(column, row);
  if (!known) return best;
  // Never a bare LF away from column 1: what it does to the column differs
  // between a terminal and a host on the way (see DownFromColumnOne).
  KeepShorter(best, (fromColumn == 1 ? DownFromColumnOne(fromRow, row) : Vertical(fromRow, row)) +
                        Horizontal(fromColumn, column, caps));
  if (fromColumn != 1) KeepShorter(best, Seq('\r') + DownFromColumnOne(fromRow, row) + Horizontal(1, column, caps));
  // Where the terminal has them, a column or a row told outright, the other
  // half of the move relative. A column told outright makes LF safe anywhere.
  if (caps.cha && column != fromColumn) {
    KeepShorter(best, Vertical(fromRow, row) + Relative(column, 'G'));
    KeepShorter(best, DownFromColumnOne(fromRow, row) + Relative(column, 'G'));
  }
  if (caps.vpa) KeepShorter(best, (row == fromRow ? Seq() : Relative(row, 'd')) + Horizontal(fromColumn, column, caps));
  return best;
}

}  // namespace

std::string AbsoluteMove(int column, int row) { return Absolute(column, row).Str(); }

std::string CursorMove(int fromColumn, int fromRow, int column, int row, const TerminalCaps& caps) {
  return BestMove(fromColumn, fromRow, column, row, caps).Str();
}

std::size_t CursorMoveBytes(int fromColumn, int fromRow, int column, int row, const TerminalCaps& caps) {
  return BestMove(fromColumn, fromRow, column, row, caps).Size();
}

}  // namespace dialdex::platform
