#pragma once
#include "door/door_context.h"

namespace dialdex::door {

// Edits entry n of the list as last displayed, in memory only: every field in
// turn on the Edit form, stored upper-cased, and the editor becomes the
// entry's enterer. Saving is the caller's business.
void EditEntry(DoorContext& ctx, int n);

}  // namespace dialdex::door
