#pragma once
// Where one CSI K saves the most on a row: erasing from a column on leaves
// blanks there, so the cells that are to be blank need no writing, and the
// cells that are not must be written again even where they were right.
#include <array>

#include "platform/terminal/cell_changes.h"
#include "platform/terminal/screen.h"

namespace dialdex::platform {

struct RowErase {
  int from = 0;  // 0: an erase saves nothing on this row
  int bg = 0;
};

// `changes`: from what the terminal shows to `target`.
RowErase BestRowErase(const CellChanges& changes, const ScreenGrid& target, int row);

// The same for every row (indexed by row, 1-based). Drawing a row changes no
// other, so what an erase saves on a row stays what it was from the state
// every way of drawing starts from: reckoned once for all of them.
using RowErases = std::array<RowErase, kScreenRows + 1>;
RowErases BestRowErases(const CellChanges& changes, const ScreenGrid& target);

}  // namespace dialdex::platform
