/*
 * Gathers what Zoom shows of a board's internet address. ZoomAddressOf looks up the address, then
 * the reachability, then the history, and returns early with the remaining text empty when one of
 * the first two is not found.
 */
#include "door/zoom_address.h"

#include <ctime>

#include "list/address_book.h"
#include "list/probe_history.h"

namespace dialdex::door {

std::string ReachabilityLine(const list::Reachability& r) {
  // A refused address was never connected to: nothing to tell of it.
  if (r.checked == 0 || r.refused) return {};
  if (r.failures == 0) return "Last seen up: " + list::FormatDate(r.seenUp);
  std::string line = "not answering since " + list::FormatDate(r.downSince);
  // A seenUp of 0 means there is no date to give, so the bracket is left out.
  if (r.seenUp != 0) line += " (last seen up " + list::FormatDate(r.seenUp) + ")";
  return line;
}

std::string ProbeLine(const list::Reachability& r, const list::BoardHistory* history, std::time_t now) {
  const std::string uptime = history != nullptr ? list::UptimeLine(list::FiguresOf(*history, now)) : std::string();
  // Without an uptime figure the plain line stands in; for a board never checked that line is
  // empty.
  if (uptime.empty() || r.checked == 0) return ReachabilityLine(r);
  if (r.failures == 0) return uptime + ", last seen up " + list::FormatDate(r.seenUp);
  return uptime + "; not answering since " + list::FormatDate(r.downSince);
}

ZoomAddress ZoomAddressOf(const std::string& dataDir, const std::vector<list::BbsRecord>& records,
                          std::string_view name) {
  ZoomAddress zoom;
  zoom.address = list::AddressOnFile(dataDir, records, name);
  if (zoom.address.empty()) return zoom;
  const list::ReachabilityBook reach = list::LoadReachability(dataDir).book;
  const auto found = reach.find(std::string(name));
  if (found == reach.end()) return zoom;
  const list::ProbeHistory history = list::HistoryToShow(dataDir);
  const auto days = history.find(std::string(name));
  // A board with no history passes null, which ProbeLine accepts. The pointer is into the local
  // history, which outlives the call.
  zoom.reachability = ProbeLine(found->second, days != history.end() ? &days->second : nullptr, std::time(nullptr));
  return zoom;
}

}  // namespace dialdex::door
