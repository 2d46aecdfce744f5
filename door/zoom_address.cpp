#include "door/zoom_address.h"

#include "list/address_book.h"

namespace dialdex::door {

std::string ReachabilityLine(const list::Reachability& r) {
  // A refused address was never connected to: nothing to tell of it.
  if (r.checked == 0 || r.refused) return {};
  if (r.failures == 0) return "Last seen up: " + list::FormatDate(r.seenUp);
  std::string line = "not answering since " + list::FormatDate(r.downSince);
  if (r.seenUp != 0) line += " (last seen up " + list::FormatDate(r.seenUp) + ")";
  return line;
}

ZoomAddress ZoomAddressOf(const std::string& dataDir, const std::vector<list::BbsRecord>& records,
                          std::string_view name) {
  ZoomAddress zoom;
  zoom.address = list::AddressOnFile(dataDir, records, name);
  if (zoom.address.empty()) return zoom;
  const list::ReachabilityBook reach = list::LoadReachability(dataDir).book;
  if (const auto found = reach.find(std::string(name)); found != reach.end())
    zoom.reachability = ReachabilityLine(found->second);
  return zoom;
}

}  // namespace dialdex::door
