#pragma once
// The List command's first step: BBSLIST.TXT made in the command's own
// directory.
#include "door/door_context.h"
#include "list/records_on_file.h"
#include "platform/pc/private_dir.h"

namespace dialdex::door {

// The wait message on row 23, then the list files made in dir from one
// reading of DIALDEX.DAT and its addresses (not from the in-memory list). A
// file error ends the door with its run-time I/O error.
void WriteTextList(DoorContext& ctx, platform::PrivateDir& dir);

// The files of one reading: BBSLIST.TXT, and BBSLIST.LST beside it when the
// SyncTERM directory is offered, each file's errors naming it as
// archivedListPath + its name.
void WriteListFiles(DoorContext& ctx, platform::PrivateDir& dir, const list::ListReading& reading);

}  // namespace dialdex::door
