#pragma once
// The rule for every name the programs write to or replace, in directories
// other local accounts may write to: a symbolic link is followed only when
// the program's own user (or root) owns it and it names a regular file; a
// link of another account, a dangling link, a device, FIFO, socket or
// directory is refused with error 5 (access denied) and nothing is written.
// Reading follows the same rule, so a planted name steers no read either.
// A directory on the way to a name is taken under the same rule.
#include <sys/stat.h>

#include <string>

#include "platform/pc/dos_error.h"

namespace dialdex::platform {

struct WritableName {
  bool exists = false;
  bool isLink = false;  // the sysop's own link to a regular file
  struct stat st {};    // of the regular file (the link's target for a link)
};
// `seen`: the name's lstat taken a moment before (ResolvedName::seen), in
// place of a new one.
DosResult CheckWritableName(const std::string& hostPath, WritableName* found, const struct stat* seen = nullptr);
// The same rule for a directory's name: 0 for a directory or a link of ours or
// root's to one; 5 for another account's link or a dangling one, 3 for
// anything else or nothing. `seen` as above.
DosResult CheckDirectory(const std::string& hostPath, const struct stat* seen = nullptr);

// A file nobody may write to, as DOS's read-only attribute: DOS refuses write
// access to it even for the super-user.
inline bool ReadOnlyOnDisk(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

}  // namespace dialdex::platform
