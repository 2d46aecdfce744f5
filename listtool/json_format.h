#pragma once
// The list as JSON: an array of objects, one per record in file order, each
// with the thirteen field names as keys and the texts as UTF-8 strings.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "list/board_status.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

// addresses[i], when given and not empty, goes in as record i's "address",
// and with it what the probes found of the board from statuses[i]:
// "status" ("up", "down", "unknown"), "lastSeen" and "lastChecked" (UTC, or
// null), "uptime7" and "uptime30" (percent of the days probed, or null),
// "daysUpInARow" and "firstSeen" (a date, or null).
std::string ListToJson(const std::vector<list::BbsRecord>& records, const std::vector<std::string>& addresses = {},
                       const std::vector<list::BoardStatus>& statuses = {});

// Strict: the top is an array, each element an object whose keys are field
// names (or "address") and whose values are strings; a key may be left out
// (empty text). The status keys of an export are passed over.
ParsedEntries EntriesFromJson(std::string_view text);

}  // namespace dialdex::listtool
