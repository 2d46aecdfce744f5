#pragma once
// The List command's first step: BBSLIST.TXT made in the list directory.
#include "door/door_context.h"

namespace dialdex::door {

// The wait message on row 23, then archivedListPath + "BBSLIST.TXT" written
// from DIALDEX.DAT (not from the in-memory list). A file error ends the door
// with its run-time I/O error.
void WriteTextList(DoorContext& ctx);

}  // namespace dialdex::door
