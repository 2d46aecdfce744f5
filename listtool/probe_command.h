#pragma once
// dialdex-list probe: every board with an address on the list probed, each
// board's reachability written as its probe ends.
#include <iosfwd>
#include <string>

#include "listtool/probe.h"

namespace dialdex::listtool {

// One line per board on `out` as its probe ends, then a summary; with
// `progress` (a terminal) a bar is kept on the last line meanwhile.
// Answers the exit code: 0, or 65 when DIALDEX.ADR has lines that are not valid
// (the boards of the valid lines are probed still).
int ProbeList(const std::string& dataDir, const ProbeLimits& limits, bool progress, std::ostream& out,
              std::ostream& err);

}  // namespace dialdex::listtool
