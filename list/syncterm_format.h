#pragma once
// The list as a SyncTERM dialing directory (a .lst file): an INI file with
// one section per board, named by the board, holding
//   ConnectionType=Telnet|SSH|RLogin|Modem
//   Address=<host>, or the phone number for Modem
//   Port=<port>                       (not for Modem)
//   Comment=<the entry's first comment>
// A board with an address is listed by it; a board without one keeps its
// phone number as a Modem entry; a board with neither is left out. Texts are
// the list's own CP437, as the terminal shows them.
#include <string>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

// addresses: one per record, empty for none.
std::string ListToSyncterm(const std::vector<BbsRecord>& records, const std::vector<std::string>& addresses);

}  // namespace dialdex::list
