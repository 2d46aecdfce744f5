#pragma once
// What Zoom shows of a board beyond its record: the internet address on
// file and what the probes last found of it.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "list/reachability.h"

namespace dialdex::door {

struct ZoomAddress {
  std::string address;       // empty: the board has none, and Zoom shows neither line
  std::string reachability;  // "Last seen up: 2026-12-20", "not answering since ...", or empty
};

// The line for what the probes found; empty when the board was never probed
// or its address was refused as no public one.
std::string ReachabilityLine(const list::Reachability& r);

// Read from the side files without the list lock: each is replaced whole.
ZoomAddress ZoomAddressOf(const std::string& dataDir, const std::vector<list::BbsRecord>& records,
                          std::string_view name);

}  // namespace dialdex::door
