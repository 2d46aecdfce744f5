#include "door/kill_entry.h"

namespace dialdex::door {

void KillEntry(BbsList& list, const std::string& dataDir, int k) {
  SaveAll(list, dataDir);
  Load(list, dataDir);
  for (int i = k; i < list.count; ++i) list.Entry(i) = list.Entry(i + 1);
  --list.count;
  list.entries.resize(static_cast<std::size_t>(list.count));
  SaveAll(list, dataDir);
  if (list.count % kEntriesPerPage == 0 && list.currentPage > 1) --list.currentPage;
}

}  // namespace dialdex::door
