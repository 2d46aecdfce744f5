#include "platform/pc/lock_owner.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace dialdex::platform {
namespace {

bool InGroup(uid_t uid, gid_t gid) {
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  // An account that cannot be looked up counts as outside the group, so its lock file is refused.
  if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When the array is too small, count comes back as the size needed: with 100 groups the first
  // call fails at 64 and the second gets room for 100.
  if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) return false;
  }
  groups.resize(static_cast<std::size_t>(count));
  for (gid_t g : groups)
    if (g == gid) return true;
  return false;
}

// The guarded file's group is the board's only where we belong to it or the
// file is ours or root's: the group of a directory another account made is
// that account's to choose, and says nothing of who else may hold our lock.
bool GroupIsOurs(const struct stat& guarded) {
  if (guarded.st_uid == geteuid() || guarded.st_uid == 0 || guarded.st_gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == guarded.st_gid) return true;
  return false;
}

}  // namespace

std::string_view UntrustedLockFile(const struct stat& lock, const struct stat* guarded) {
  if (!S_ISREG(lock.st_mode)) return "a lock file that is no regular file";
  if (lock.st_nlink != 1) return "a lock file with more than one link";
  if (lock.st_uid == geteuid() || lock.st_uid == 0) return {};
  if (guarded != nullptr && (guarded->st_mode & S_IWGRP) && GroupIsOurs(*guarded) && InGroup(lock.st_uid, guarded->st_gid))
    return {};
  return "a lock file owned by another account";
}

}  // namespace dialdex::platform
