#pragma once
// The List command's first step: BBSLIST.TXT made in the command's own
// directory.
#include "door/door_context.h"
#include "platform/pc/private_dir.h"

namespace dialdex::door {

// The wait message on row 23, then BBSLIST.TXT written in dir from
// DIALDEX.DAT (not from the in-memory list). A file error ends the door with
// its run-time I/O error, naming the file as archivedListPath + "BBSLIST.TXT".
// BBSLIST.LST beside it when the SyncTERM directory is offered.
void WriteTextList(DoorContext& ctx, platform::PrivateDir& dir);

}  // namespace dialdex::door
