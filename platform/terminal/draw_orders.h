#pragma once
// Ways of bringing what a WireWriter shows to a target screen. Each draws
// every cell that differs; they differ in the order, and so in the bytes.
#include "platform/terminal/cell_changes.h"
#include "platform/terminal/row_erase.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {

// What every way of drawing is told of the writer it is given, reckoned once
// for all of them: the cells that differ from the target, and where erasing a
// row saves (BestRowErases).
struct DrawStart {
  const CellChanges& changes;
  const RowErases& erases;
};

// Row by row, left to right. A row may be erased with one CSI K first, and a
// few unchanged cells are written again where that is cheaper than a move.
void DrawInScreenOrder(WireWriter& w, const ScreenGrid& target, const DrawStart& start);

// One colour at a time: rows erased first where that saves (or not, whichever
// is shorter), then every cell of one attribute across the screen, then the
// next attribute, so that text of two colours on every row does not cost two
// colour changes per row.
void DrawInColourPasses(WireWriter& w, const ScreenGrid& target, const DrawStart& start);

}  // namespace dialdex::platform
