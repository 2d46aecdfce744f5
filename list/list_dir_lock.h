#pragma once
// One List command at a time per list directory: nodes sharing
// archivedListPath share BBSLIST.TXT and the archives, so a command holds a
// lock on archivedListPath + "BBSLIST.LCK" from the text list to the end of
// the transfer. The lock file has LockFileMode of the list.
#include <string>

#include "list/lock_file.h"

namespace dialdex::list {

std::string ListDirLockName(const std::string& archivedListPath);

class ListDirLock {
 public:
  // Waits as `wait` says; a wait that runs out of patience is logged.
  ListDirLock(const std::string& archivedListPath, const std::string& dataDir, const LockWait& wait);

  // False when the wait ran out (the command then does nothing).
  bool Held() const { return hold_.Held(); }
  LockWaitEnd End() const { return hold_.End(); }

 private:
  LockFileHold hold_;
};

}  // namespace dialdex::list
