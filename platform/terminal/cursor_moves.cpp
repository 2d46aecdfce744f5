#include "platform/terminal/cursor_moves.h"

#include "platform/terminal/screen.h"

namespace dialdex::platform {
namespace {

// CSI n <final>, where a count of 1 is the default and goes unsaid.
std::string Relative(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

std::string Horizontal(int from, int to, const TerminalCaps& caps) {
  if (to == from) return {};
  if (to > from) return Relative(to - from, 'C');
  std::string back = Relative(from - to, 'D');
  if (caps.bs && from - to < static_cast<int>(back.size())) return std::string(static_cast<std::size_t>(from - to), '\b');
  return back;
}

// Rows up or down with CSI n A/B only: the column stays whatever it was.
std::string Vertical(int from, int to) {
  if (to == from) return {};
  return to < from ? Relative(from - to, 'A') : Relative(to - from, 'B');
}

// Rows down from column 1, where LF is safe whatever the line does to it: a
// terminal keeps the column, a host that turns LF into CR LF brings it back
// to column 1, and both leave the cursor at column 1. Going down the cursor
// stands on rows above `to`, never on row 25.
std::string DownFromColumnOne(int from, int to) {
  if (to <= from) return Vertical(from, to);
  std::string down = Relative(to - from, 'B');
  if (to - from < static_cast<int>(down.size())) return std::string(static_cast<std::size_t>(to - from), '\n');
  return down;
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

std::string AbsoluteMove(int column, int row) {
  if (row == 1 && column == 1) return "\x1b[H";
  if (column == 1) return "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string CursorMove(int fromColumn, int fromRow, int column, int row, const TerminalCaps& caps) {
  const bool known = fromColumn >= 1 && fromColumn <= kScreenColumns && fromRow >= 1 && fromRow <= kScreenRows;
  if (known && fromColumn == column && fromRow == row) return {};
  std::string best = AbsoluteMove(column, row);
  if (!known) return best;
  // Never a bare LF away from column 1: what it does to the column differs
  // between a terminal and a host on the way (see DownFromColumnOne).
  KeepShorter(best, (fromColumn == 1 ? DownFromColumnOne(fromRow, row) : Vertical(fromRow, row)) +
                        Horizontal(fromColumn, column, caps));
  if (fromColumn != 1) KeepShorter(best, "\r" + DownFromColumnOne(fromRow, row) + Horizontal(1, column, caps));
  // Where the terminal has them, a column or a row told outright, the other
  // half of the move relative. A column told outright makes LF safe anywhere.
  if (caps.cha && column != fromColumn) {
    KeepShorter(best, Vertical(fromRow, row) + Relative(column, 'G'));
    KeepShorter(best, DownFromColumnOne(fromRow, row) + Relative(column, 'G'));
  }
  if (caps.vpa) KeepShorter(best, (row == fromRow ? "" : Relative(row, 'd')) + Horizontal(fromColumn, column, caps));
  return best;
}

}  // namespace dialdex::platform
