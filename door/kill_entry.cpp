/*
 * Removes one entry through the file and takes over the resulting list only on success.
 */
#include "door/kill_entry.h"

#include "list/list_lock.h"

namespace dialdex::door {

bool KillEntry(list::BbsList& list, PageState& page, const std::string& dataDir, int k,
               const list::LockWaitNotice& notice) {
  list::BbsList written;
  if (!list::KillMatching(dataDir, list, k, &written, notice)) return false;
  list.entries = std::move(written.entries);
  // The page test uses the new count: a full last page means no shorter one remains.
  if (list.Count() % list::kEntriesPerPage == 0 && page.current > 1) --page.current;
  return true;
}

}  // namespace dialdex::door
