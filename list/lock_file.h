#pragma once
// Small files that only carry a region lock (DIALDEX.LCK beside the list,
// BBSLIST.LCK in the list directory), and the one wait for their lock.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/pc/dos_file.h"

namespace dialdex::list {

// Only the accounts that may write the guarded file may open its lock file:
// each class with write access to it gets read and write, the others nothing.
// Anyone who could open the lock could take a lock on it and stop every
// change. 0600 when the guarded file is not there.
mode_t LockFileMode(const std::string& guardedDosName);

// Opens or creates the lock file under the link rule, with the LockFileMode
// of the guarded file. A lock file another account could hold is refused
// (run-time error 5, with the reason on stderr and in the sysop log) rather
// than waited for: one owned by an account other than ours or root's (unless
// that account is one of the group that may write the guarded file), one that
// is no regular file, one with more than one link. Only a lock file of ours
// is given the mode (an older one may have 0644).
platform::DosResult OpenLockFile(platform::DosFile& file, const std::string& dosName,
                                 const std::string& guardedDosName);

// Told true once a wait has lasted longer than a moment, false when it ends.
using LockWaitNotice = std::function<void(bool waiting)>;
inline constexpr std::chrono::milliseconds kLockNoticeAfter{300};

// How long a wait for a lock goes on and what it does meanwhile.
struct LockWait {
  std::chrono::milliseconds patience;
  std::optional<std::chrono::steady_clock::time_point> deadline;  // the caller's time limit
  LockWaitNotice notice;                                           // may be empty
  std::function<void()> pause;  // between two tries; empty: a short sleep
};

enum class LockWaitEnd { kHeld, kOutOfPatience, kPastDeadline };

// The lock on the first byte of a lock file, taken by the one wait loop and
// released when the hold ends. A lock error other than another holder's lock
// ends the program with its run-time error naming the lock file.
class LockFileHold {
 public:
  LockFileHold(const std::string& lockName, const std::string& guardedDosName, const LockWait& wait);
  ~LockFileHold();
  LockFileHold(const LockFileHold&) = delete;
  LockFileHold& operator=(const LockFileHold&) = delete;

  LockWaitEnd End() const { return end_; }
  bool Held() const { return end_ == LockWaitEnd::kHeld; }

 private:
  platform::DosFile file_;
  LockWaitEnd end_ = LockWaitEnd::kOutOfPatience;
};

}  // namespace dialdex::list
