#include "door/kill_entry.h"

#include "door/list_lock.h"

namespace dialdex::door {

bool KillEntry(BbsList& list, const std::string& dataDir, int k, const LockWaitNotice& notice) {
  BbsList written;
  if (!KillMatching(dataDir, list, k, &written, notice)) return false;
  list.entries = std::move(written.entries);
  list.count = written.count;
  if (list.count % kEntriesPerPage == 0 && list.currentPage > 1) --list.currentPage;
  return true;
}

}  // namespace dialdex::door
