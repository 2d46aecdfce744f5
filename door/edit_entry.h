#pragma once
#include "door/door_context.h"

namespace dialdex::door {

// Edits entry n of the list as last displayed, in memory only: every field in
// turn on the Edit form, stored upper-cased, and the editor becomes the
// entry's enterer. Saving is the caller's business. Returns the internet
// address the entry is to have once saved: the one on file, or the answer
// when the address is asked for.
std::string EditEntry(DoorContext& ctx, int n);

}  // namespace dialdex::door
