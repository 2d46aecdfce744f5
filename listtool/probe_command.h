#pragma once
// dialdex-list probe: every board with an address on the list probed, each
// board's line printed as its probe ends, and the run's results written to
// the side files once, at the end (or when SIGINT or SIGTERM stops it).
#include <iosfwd>
#include <string>

#include "listtool/probe.h"

namespace dialdex::listtool {

// One line per board on `out` as its probe ends, then a summary; with
// `progress` (a terminal) a bar is kept on the last line meanwhile.
// Answers the exit code: 0, or 65 when DIALDEX.ADR has lines that are not valid
// (the boards of the valid lines are probed still); 128 + the signal's number
// when SIGINT or SIGTERM stopped the run (what was done is written).
int ProbeList(const std::string& dataDir, const ProbeLimits& limits, bool progress, std::ostream& out,
              std::ostream& err);

}  // namespace dialdex::listtool
