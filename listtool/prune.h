#pragma once
// dialdex-list prune: the boards that have not answered a probe for a number
// of days, listed, and removed only when asked.
#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "list/reachability.h"

namespace dialdex::listtool {

// Names of `records` whose probes have failed without a break since at least
// `downDays` days before `now`, in list order. Boards never probed are not
// among them.
std::vector<std::string> DownFor(const std::vector<list::BbsRecord>& records, const list::ReachabilityBook& book,
                                 int downDays, std::time_t now);

// Lists them (with their days up when the history has them); with `apply`
// removes them under the list lock (list entry, address, reachability and
// history), one sysop log line per removal. The list is
// never left empty: its last entry stays. Answers the exit code.
int Prune(const std::string& dataDir, int downDays, bool apply, std::ostream& out);

}  // namespace dialdex::listtool
