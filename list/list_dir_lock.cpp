/*
 * Holds the lock file of a list directory for as long as the object lives, and logs a wait that
 * ran out of patience. One that ended at its deadline goes unlogged.
 */
#include "list/list_dir_lock.h"

#include "list/bbs_list.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::list {

std::string ListDirLockName(const std::string& archivedListPath) { return archivedListPath + "BBSLIST.LCK"; }

ListDirLock::ListDirLock(const std::string& archivedListPath, const std::string& dataDir, const LockWait& wait)
    : hold_(ListDirLockName(archivedListPath), ListFileName(dataDir), wait) {
  if (hold_.End() == LockWaitEnd::kOutOfPatience)
    platform::LogEvent("gave up waiting for the lock on " + ListDirLockName(archivedListPath));
}

}  // namespace dialdex::list
