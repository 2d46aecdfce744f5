#pragma once
// What Zoom shows of a board beyond its record: the internet address on
// file and what the probes last found of it.
#include <string>
#include <string_view>
#include <vector>

#include <ctime>

#include "list/bbs_record.h"
#include "list/probe_history.h"
#include "list/reachability.h"

namespace dialdex::door {

struct ZoomAddress {
  std::string address;       // empty: the board has none, and Zoom shows neither line
  std::string reachability;  // ProbeLine, or empty
};

// The line for what the probes found; empty when the board was never probed
// or its address was refused as no public one.
std::string ReachabilityLine(const list::Reachability& r);

// The line Zoom shows: with days in the history, "Up 29 of the last 30 days,
// last seen up 2026-12-24" or "Up 3 of the last 30 days; not answering since
// 2026-12-22" (at most 68 characters, the row's room); without, the
// reachability line.
std::string ProbeLine(const list::Reachability& r, const list::BoardHistory* history, std::time_t now);

// Read from the side files without the list lock: each is replaced whole.
ZoomAddress ZoomAddressOf(const std::string& dataDir, const std::vector<list::BbsRecord>& records,
                          std::string_view name);

}  // namespace dialdex::door
