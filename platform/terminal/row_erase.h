#pragma once
// Where one CSI K saves the most on a row: erasing from a column on leaves
// blanks there, so the cells that are to be blank need no writing, and the
// cells that are not must be written again even where they were right.
#include "platform/terminal/screen.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {

struct RowErase {
  int from = 0;  // 0: an erase saves nothing on this row
  int bg = 0;
};

RowErase BestRowErase(const WireWriter& w, const ScreenGrid& target, int row);

}  // namespace dialdex::platform
