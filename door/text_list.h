#pragma once
// BBSLIST.TXT: every entry of DIALDEX.DAT as plain text, for the List command
// to pack and send.
#include <string>
#include <string_view>
#include <vector>

#include "door/bbs_record.h"
#include "door/door_context.h"
#include "platform/pc/private_dir.h"

namespace dialdex::door {

inline constexpr std::string_view kTextListName = "BBSLIST.TXT";

// The whole text of the list: header, one block per record in the order
// given, footer; CR LF after every line, no end-of-file character. The board
// name is written as it stands.
std::string BuildTextList(const std::vector<BbsRecord>& records, std::string_view boardName);

// The wait message on row 23, then BBSLIST.TXT written in dir (the List
// command's own) from DIALDEX.DAT (not from the in-memory list). A file error
// ends the door with its run-time I/O error, naming the file as
// archivedListPath + "BBSLIST.TXT".
void WriteTextList(DoorContext& ctx, platform::PrivateDir& dir);

}  // namespace dialdex::door
