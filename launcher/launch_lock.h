#pragma once
// HOST/LAUNCH.LCK, held while a launcher reads and replaces the shared host
// files, so that two launchers starting at once do not both append the same
// new caller. Nothing outside the board's own accounts may hold it: a lock
// file another account could have made (or a FIFO, a link of theirs, a hard
// link) is refused at once instead of waited for, and the wait for our own
// other nodes is bounded.
#include <chrono>
#include <string>

#include "platform/pc/dos_file.h"

namespace dialdex::launcher {

// Another node's launcher holds the lock for as long as it takes to replace
// three small files; one that holds it longer than this is stuck.
inline constexpr std::chrono::milliseconds kLaunchLockPatience{10000};
// After this long the wait says so on stderr.
inline constexpr std::chrono::milliseconds kLaunchLockNoticeAfter{300};

class LaunchLock {
 public:
  explicit LaunchLock(const std::string& hostDir, std::chrono::milliseconds patience = kLaunchLockPatience);
  LaunchLock(const LaunchLock&) = delete;
  LaunchLock& operator=(const LaunchLock&) = delete;

  bool Held() const { return file_.IsOpen(); }
  // When not held: one line naming the lock file and why.
  const std::string& Error() const { return error_; }
  // The lock file itself was refused (another account could hold it), as
  // against a wait that ran out or an open that failed.
  bool Refused() const { return refused_; }

 private:
  void Open(const std::string& path, const std::string& hostDir);
  void Wait(const std::string& path, std::chrono::milliseconds patience);

  platform::DosFile file_;  // holds the lock while open
  std::string error_;
  bool refused_ = false;
};

}  // namespace dialdex::launcher
