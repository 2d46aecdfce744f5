#pragma once
#include "door/door_context.h"

namespace dialdex::door {

// Every field of entry n of the last loaded list on a full screen; waits for a key.
void ZoomEntry(DoorContext& ctx, int n);

}  // namespace dialdex::door
