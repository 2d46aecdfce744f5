/*
 * Opens a lock file beside the file it guards, gives it matching permissions, and tries for the
 * lock again and again until it is held or the wait runs out. A hold is built in that order and
 * gives the lock back when destroyed. Running out of time is an answer the caller must check for,
 * while errors in opening or locking end the program.
 */
#include "list/lock_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <thread>
#include <vector>

#include "platform/pc/halt.h"
#include "platform/pc/lock_owner.h"

namespace dialdex::list {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(5);

LockWaitEnd WaitForLock(platform::DosFile& file, const std::string& name, const LockWait& wait) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool told = false;
  // Each way out of the loop passes through here, so a caller who was told of the wait is also
  // told that it is over.
  auto end = [&](LockWaitEnd how) {
    if (told) wait.notice(false);
    return how;
  };
  for (;;) {
    // The lock is tried before the clock is looked at, so even a patience of zero gets one
    // attempt. The destructor must release this same region.
    const int e = platform::LockRegion(file.Fd(), true, 0, 1);
    if (e == 0) return end(LockWaitEnd::kHeld);
    if (e != platform::dos_error::kLockViolation) {
      end(LockWaitEnd::kOutOfPatience);
      (void)file.Close();  // the lock's error is the one to report
      platform::RunError(e, "lock", name);
    }
    const auto now = Clock::now();
    // Tested ahead of patience: when both have run out, the answer is kPastDeadline.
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

std::optional<struct stat> GuardedFile(const std::string& guardedDosName) {
  platform::ResolvedName r = platform::ResolveDosName(guardedDosName);
  struct stat st;
  if (r.error != 0 || stat(r.hostPath.c_str(), &st) != 0) return std::nullopt;
  return st;
}

}  // namespace

// Whoever may write the guarded file gets both read and write on the lock file, and nobody else
// gets either. A list of mode 0664 gives 0660, and 0644 gives 0600. A missing file, or one with no
// write bits, gives 0600.
mode_t LockFileMode(const std::string& guardedDosName) {
  const auto guarded = GuardedFile(guardedDosName);
  if (!guarded) return 0600;
  const struct stat& st = *guarded;
  mode_t mode = 0;
  if (st.st_mode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (st.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (st.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode != 0 ? mode : 0600;
}

platform::DosResult OpenLockFile(platform::DosFile& file, const std::string& dosName,
                                 const std::string& guardedDosName) {
  const mode_t mode = LockFileMode(guardedDosName);
  if (platform::DosResult e = file.OpenOrCreate(dosName, mode); e != 0) return e;
  struct stat st;
  if (fstat(file.Fd(), &st) != 0) return platform::dos_error::kAccessDenied;
  const auto guarded = GuardedFile(guardedDosName);
  // A reason that is not empty ends the program here, naming the lock file, instead of going back
  // to the caller as a result.
  if (const std::string_view why = platform::UntrustedLockFile(st, guarded ? &*guarded : nullptr); !why.empty()) {
    (void)file.Close();
    platform::RunError(platform::dos_error::kAccessDenied, "open", dosName, why);
  }
  // The umask may have taken bits a group of nodes needs; the owner puts them back.
  if (st.st_uid == geteuid() && (st.st_mode & 07777) != mode) fchmod(file.Fd(), mode);
  return 0;
}

LockFileHold::LockFileHold(const std::string& lockName, const std::string& guardedDosName, const LockWait& wait) {
  if (auto e = OpenLockFile(file_, lockName, guardedDosName); e != 0) platform::RunError(e, "open", lockName);
  // The wait may end without the lock, so Held() has to be asked before relying on it.
  end_ = WaitForLock(file_, lockName, wait);
}

LockFileHold::~LockFileHold() {
  // Closing the handle drops its lock too; unlocking first says so plainly.
  // The lock file holds no data, and a destructor has no one to tell.
  if (Held()) (void)platform::LockRegion(file_.Fd(), false, 0, 1);
  if (file_.IsOpen()) (void)file_.Close();
}

}  // namespace dialdex::list
