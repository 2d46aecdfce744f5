#pragma once
// The list as a SyncTERM dialing directory (a .lst file): an INI file with
// one section per board, named by the board, holding
//   ConnectionType=Telnet|SSH|RLogin|Modem
//   Address=<host>, or the phone number for Modem
//   Port=<port>                       (not for Modem)
//   Added=<the first day the probes found it up, as the terminal writes dates>
//   Comment=<the entry's first comment, and its days up when probed>
// A board with an address is listed by it; a board without one keeps its
// phone number as a Modem entry (none with internetOnly); a board with
// neither is left out. The terminal's reader takes section names without
// regard to case and cuts them at '|', so names are made unique ignoring case
// (a second gets " (2)") and '|' becomes '!'. Texts are the list's own CP437,
// as the terminal shows them.
#include <ctime>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "list/board_status.h"

namespace dialdex::list {

struct SynctermOptions {
  bool internetOnly = false;
  std::vector<BoardStatus> statuses;  // one per record, or none
};

// addresses: one per record, empty for none.
std::string ListToSyncterm(const std::vector<BbsRecord>& records, const std::vector<std::string>& addresses,
                           const SynctermOptions& options = {});

// A date as the terminal writes one: "Dec 25 2026 08:00:00" (UTC).
std::string SynctermDate(std::time_t when);

}  // namespace dialdex::list
