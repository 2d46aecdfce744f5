#include "list/lock_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/pc/halt.h"

namespace dialdex::list {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(5);

LockWaitEnd WaitForLock(platform::DosFile& file, const std::string& name, const LockWait& wait) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool told = false;
  auto end = [&](LockWaitEnd how) {
    if (told) wait.notice(false);
    return how;
  };
  for (;;) {
    const int e = platform::LockRegion(file.Fd(), true, 0, 1);
    if (e == 0) return end(LockWaitEnd::kHeld);
    if (e != platform::dos_error::kLockViolation) {
      end(LockWaitEnd::kOutOfPatience);
      (void)file.Close();  // the lock's error is the one to report
      platform::RunError(e, "lock", name);
    }
    const auto now = Clock::now();
    if (wait.deadline && now >= *wait.deadline) return end(LockWaitEnd::kPastDeadline);
    if (now - start >= wait.patience) return end(LockWaitEnd::kOutOfPatience);
    if (!told && wait.notice && now - start >= kLockNoticeAfter) {
      wait.notice(true);
      told = true;
    }
    if (wait.pause) {
      wait.pause();
    } else {
      std::this_thread::sleep_for(kRetryPause);
    }
  }
}

}  // namespace

mode_t LockFileMode(const std::string& guardedDosName) {
  platform::ResolvedName r = platform::ResolveDosName(guardedDosName);
  struct stat st;
  if (r.error != 0 || stat(r.hostPath.c_str(), &st) != 0) return 0600;
  mode_t mode = 0;
  if (st.st_mode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (st.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (st.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode != 0 ? mode : 0600;
}

int OpenLockFile(platform::DosFile& file, const std::string& dosName, mode_t mode) {
  if (int e = file.OpenOrCreate(dosName, mode); e != 0) return e;
  struct stat st;
  // The umask may have taken bits a group of nodes needs; the owner puts them back.
  if (fstat(file.Fd(), &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) != mode)
    fchmod(file.Fd(), mode);
  return 0;
}

LockFileHold::LockFileHold(const std::string& lockName, mode_t mode, const LockWait& wait) {
  if (int e = OpenLockFile(file_, lockName, mode); e != 0) platform::RunError(e, "open", lockName);
  end_ = WaitForLock(file_, lockName, wait);
}

LockFileHold::~LockFileHold() {
  // Closing the handle drops its lock too; unlocking first says so plainly.
  // The lock file holds no data, and a destructor has no one to tell.
  if (Held()) (void)platform::LockRegion(file_.Fd(), false, 0, 1);
  if (file_.IsOpen()) (void)file_.Close();
}

}  // namespace dialdex::list
