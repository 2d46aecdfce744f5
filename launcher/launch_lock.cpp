#include "launcher/launch_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "launcher/host_file_reads.h"
#include "platform/pc/lock_owner.h"
#include "platform/pc/timed_lock.h"

namespace dialdex::launcher {
namespace {

// Read and write for us, and for the host directory's group where it may
// replace the host files (group-writable and not sticky); never for others,
// whatever the directory lets them add.
mode_t LaunchLockMode(const struct stat* hostDir) {
  const bool groupReplaces = hostDir != nullptr && (hostDir->st_mode & S_IWGRP) && !(hostDir->st_mode & S_ISVTX);
  return groupReplaces ? 0660 : 0600;
}

}  // namespace

LaunchLock::LaunchLock(const std::string& hostDir, std::chrono::milliseconds patience) {
  const std::string path = hostDir + "/LAUNCH.LCK";
  Open(path, hostDir);
  if (file_.IsOpen()) Wait(path, patience);
}

void LaunchLock::Open(const std::string& path, const std::string& hostDir) {
  // The lock guards the host directory's files: its group, when it may write
  // there, is the board's, whose node accounts make the lock file in turn.
  struct stat dir {};
  const struct stat* guarded = ::stat(hostDir.c_str(), &dir) == 0 ? &dir : nullptr;
  const mode_t mode = LaunchLockMode(guarded);
  if (platform::DosResult e = file_.OpenOrCreateHost(path, mode); e != 0) {
    error_ = HostFileErrorLine("lock", path, e);
    refused_ = RefusedName(e);
    return;
  }
  struct stat st {};
  if (::fstat(file_.Fd(), &st) != 0) {
    error_ = "cannot lock " + path + ": " + std::strerror(errno);
    (void)file_.Close();
    return;
  }
  if (const std::string_view why = platform::UntrustedLockFile(st, guarded); !why.empty()) {
    error_ = HostFileErrorLine("lock", path, platform::DosResult(platform::dos_error::kAccessDenied, std::string(why)));
    refused_ = true;
    (void)file_.Close();
    return;
  }
  // Ours, regular, one link: only then may it be given the mode.
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode) ::fchmod(file_.Fd(), mode);
}

void LaunchLock::Wait(const std::string& path, std::chrono::milliseconds patience) {
  const int e = platform::LockExclusiveWithin(file_.Fd(), patience, kLaunchLockNoticeAfter, [&path] {
    std::fprintf(stderr, "dialdex-session: waiting for %s, which another node's launcher holds\n", path.c_str());
  });
  if (e == 0) return;
  error_ = e == ETIMEDOUT ? path + " is still locked after " + std::to_string(patience.count() / 1000) + " s"
                          : "cannot lock " + path + ": " + std::strerror(e);
  (void)file_.Close();
}

}  // namespace dialdex::launcher
