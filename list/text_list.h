#pragma once
// BBSLIST.TXT: every entry of DIALDEX.DAT as plain text, for the List command
// to pack and send.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "list/records_on_file.h"
#include "platform/pc/private_dir.h"

namespace dialdex::list {

inline constexpr std::string_view kTextListName = "BBSLIST.TXT";

// The whole text of the list: header, one block per record in the order
// given, footer; CR LF after every line, no end-of-file character. The board
// name is written as it stands. addresses, one per record ("" for none, or
// none at all): a record with one gets a line of its own after its fields.
std::string BuildTextList(const std::vector<BbsRecord>& records, std::string_view boardName,
                          const std::vector<std::string>& addresses = {});

// BBSLIST.TXT written in dir (the List command's own) from one reading of
// the list file and its addresses (not from a list in memory). A file error
// ends the program with its run-time I/O error, naming the file as textName.
void WriteTextListFile(const ListReading& reading, platform::PrivateDir& dir, const std::string& textName,
                       std::string_view boardName);

}  // namespace dialdex::list
