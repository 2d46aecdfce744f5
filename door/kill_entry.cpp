#include "door/kill_entry.h"

#include "list/list_lock.h"

namespace dialdex::door {

bool KillEntry(list::BbsList& list, const std::string& dataDir, int k, const list::LockWaitNotice& notice) {
  list::BbsList written;
  if (!list::KillMatching(dataDir, list, k, &written, notice)) return false;
  list.entries = std::move(written.entries);
  list.count = written.count;
  if (list.count % list::kEntriesPerPage == 0 && list.currentPage > 1) --list.currentPage;
  return true;
}

}  // namespace dialdex::door
