#pragma once
// What the probes found of each board, as the exports and Zoom show it: its
// last probe's answer (DIALDEX.RCH) and its days up (DIALDEX.HIS).
#include <ctime>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "list/probe_history.h"
#include "list/reachability.h"

namespace dialdex::list {

enum class BoardState { kUnknown, kUp, kDown };

struct BoardStatus {
  BoardState state = BoardState::kUnknown;  // unknown: no address, or never probed
  std::time_t lastChecked = 0, lastSeen = 0;  // 0: never
  BoardFigures figures;
};

// One per record, in order; a board without an address (addresses[i]
// empty) is unknown whatever the files hold.
std::vector<BoardStatus> StatusesFor(const std::vector<BbsRecord>& records, const std::vector<std::string>& addresses,
                                     const ReachabilityBook& reach, const ProbeHistory& history, std::time_t now);

std::string_view StateName(BoardState state);  // "up", "down", "unknown"

}  // namespace dialdex::list
