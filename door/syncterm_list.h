#pragma once
// The SyncTERM dialing directory the List command packs beside BBSLIST.TXT
// when the sysop turns it on (DIALDEX_OFFER_SYNCTERM=yes), so a caller can
// take the list straight into a terminal.
#include <string>
#include <string_view>

#include "list/records_on_file.h"
#include "platform/pc/private_dir.h"

namespace dialdex::door {

inline constexpr std::string_view kSynctermListName = "BBSLIST.LST";

// What the archiver's command line adds after BBSLIST.TXT: " BBSLIST.LST"
// when offered, else nothing.
std::string SynctermArchiveTail(bool offered);

// BBSLIST.LST written in dir from the reading the text list was made from,
// when offered. A list file Load refuses (more than 120 entries, a torn last
// record) ends the door as Load ends it; a file error ends it with its
// run-time I/O error, naming textName.
void WriteSynctermList(bool offered, const list::ListReading& reading, platform::PrivateDir& dir, const std::string& textName);

// Taken away again once the archiver has run, as the text list is.
void EraseSynctermList(bool offered, platform::PrivateDir& dir, const std::string& textName);

}  // namespace dialdex::door
