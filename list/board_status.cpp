/*
 * Joins the last probe result and the probe history to each record by board name. The answer has
 * one status per record at the same index, and whatever finds no match keeps its default.
 */
#include "list/board_status.h"

namespace dialdex::list {

std::vector<BoardStatus> StatusesFor(const std::vector<BbsRecord>& records, const std::vector<std::string>& addresses,
                                     const ReachabilityBook& reach, const ProbeHistory& history, std::time_t now) {
  std::vector<BoardStatus> statuses(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i >= addresses.size() || addresses[i].empty()) continue;
    const std::string name = records[i].name.Str();
    BoardStatus& s = statuses[i];
    // A line whose checked time is 0 counts as never probed and stays unknown. For a board that is
    // down, lastSeen still carries over.
    if (const auto r = reach.find(name); r != reach.end() && r->second.checked != 0) {
      s.state = r->second.failures == 0 ? BoardState::kUp : BoardState::kDown;
      s.lastChecked = r->second.checked;
      s.lastSeen = r->second.seenUp;
    }
    if (const auto h = history.find(name); h != history.end()) s.figures = FiguresOf(h->second, now);
  }
  return statuses;
}

std::string_view StateName(BoardState state) {
  switch (state) {
    case BoardState::kUp: return "up";
    case BoardState::kDown: return "down";
    case BoardState::kUnknown: break;
  }
  return "unknown";
}

}  // namespace dialdex::list
