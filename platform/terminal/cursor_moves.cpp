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

std::string Vertical(int from, int to) {
  if (to == from) return {};
  if (to < from) return Relative(from - to, 'A');
  std::string down = Relative(to - from, 'B');
  // Going down the cursor stands on rows above `to`, never on row 25.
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
  KeepShorter(best, Vertical(fromRow, row) + Horizontal(fromColumn, column, caps));
  if (fromColumn != 1) KeepShorter(best, "\r" + Vertical(fromRow, row) + Horizontal(1, column, caps));
  // Where the terminal has them, a column or a row told outright, the other
  // half of the move relative.
  if (caps.cha) KeepShorter(best, Vertical(fromRow, row) + (column == fromColumn ? "" : Relative(column, 'G')));
  if (caps.vpa) KeepShorter(best, (row == fromRow ? "" : Relative(row, 'd')) + Horizontal(fromColumn, column, caps));
  return best;
}

}  // namespace dialdex::platform
