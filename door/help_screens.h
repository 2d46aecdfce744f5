#pragma once
#include "door/door_context.h"

namespace dialdex::door {

// The three help screens in turn, a key after each; the status line is
// refreshed (and the time limit tested) as each one opens.
void ShowHelp(DoorContext& ctx);

}  // namespace dialdex::door
