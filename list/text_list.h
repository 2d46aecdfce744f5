#pragma once
// BBSLIST.TXT: every entry of DIALDEX.DAT as plain text, for the List command
// to pack and send.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "door/door_context.h"

namespace dialdex::list {

inline constexpr std::string_view kTextListName = "BBSLIST.TXT";

// The whole text of the list: header, one block per record in the order
// given, footer; CR LF after every line, no end-of-file character. The board
// name is written as it stands.
std::string BuildTextList(const std::vector<BbsRecord>& records, std::string_view boardName);

// The wait message on row 23, then archivedListPath + "BBSLIST.TXT" written
// from DIALDEX.DAT (not from the in-memory list). A file error ends the door
// with its run-time I/O error.
void WriteTextList(door::DoorContext& ctx);

}  // namespace dialdex::list
