#pragma once
// Ways of bringing what a WireWriter shows to a target screen. Each draws
// every cell that differs; they differ in the order, and so in the bytes.
#include "platform/terminal/row_erase.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {

// Row by row, left to right. A row may be erased with one CSI K first, and a
// few unchanged cells are written again where that is cheaper than a move.
// `erases`: BestRowErases from `w` as it is.
void DrawInScreenOrder(WireWriter& w, const ScreenGrid& target, const RowErases& erases);

// One colour at a time: rows erased first where that saves (or not, whichever
// is shorter), then every cell of one attribute across the screen, then the
// next attribute, so that text of two colours on every row does not cost two
// colour changes per row.
void DrawInColourPasses(WireWriter& w, const ScreenGrid& target, const RowErases& erases);

}  // namespace dialdex::platform
