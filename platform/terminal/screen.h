#pragma once
// The text screen as the BIOS keeps it: 80 x 25 cells of a CP437 byte and an
// attribute byte (background in bits 4-6, blink in bit 7, colour in bits 0-3).
#include <array>
#include <cstdint>

namespace dialdex::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenGrid {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};

  // 1-based column and row, as every screen of the programs counts them.
  Cell& At(int column, int row) { return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))]; }
  const Cell& At(int column, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  friend bool operator==(const ScreenGrid&, const ScreenGrid&) = default;
};

// What the terminal is told to show: the cells and where the cursor stands.
struct ScreenState {
  ScreenGrid grid;
  int cursorColumn = 1;  // screen coordinates, 1-based
  int cursorRow = 1;
};

}  // namespace dialdex::platform
