#pragma once
// Who may hold a lock file. Anyone who can open a lock file can take a lock on
// it and stop every change it guards, so a lock file is trusted only when the
// accounts that may write what it guards are the only ones that could have
// made it: ours or root's, or, where the guarded file is writable by its
// group and that group is the board's (we are in it, or the guarded file is
// ours or root's), one of that group's (the board's node accounts take turns
// making it). It must be a regular file with one link: another name of some other
// file lets whoever may read that file hold the lock.
#include <sys/stat.h>

#include <string_view>

namespace dialdex::platform {

// Why the lock file could be held by an account outside the guarded file's
// writers; empty when it could not. guarded: the file or directory the lock
// guards, null when it is not there.
std::string_view UntrustedLockFile(const struct stat& lock, const struct stat* guarded);

}  // namespace dialdex::platform
