#include "platform/pc/link_rule.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace dialdex::platform {
namespace {

bool OursOrRoot(uid_t uid) { return uid == 0 || uid == geteuid(); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// A directory on the way to a name: a link there is followed only when it is
// ours or root's, as a link at a file's name is.
DosResult CheckDirectory(const std::string& path, const struct stat* seen) {
  const char* at = path.empty() ? "." : path.c_str();
  struct stat st;
  if (seen != nullptr) {
    st = *seen;
  } else if (lstat(at, &st) != 0) {
    return dos_error::kPathNotFound;
  }
  if (S_ISLNK(st.st_mode)) {
    if (!OursOrRoot(st.st_uid)) return Refused("a link owned by another account");
    if (stat(at, &st) != 0) return Refused("a link to nothing");
  }
  return S_ISDIR(st.st_mode) ? DosResult() : DosResult(dos_error::kPathNotFound);
}

DosResult CheckWritableName(const std::string& hostPath, WritableName* found, const struct stat* seen) {
  *found = WritableName{};
  struct stat st;
  if (seen != nullptr) {
    st = *seen;
  } else if (lstat(hostPath.c_str(), &st) != 0) {
    return errno == ENOENT ? 0 : DosErrorOf(errno);
  }
  found->exists = true;
  if (S_ISLNK(st.st_mode)) {
    // In a directory other accounts may write to, a link of theirs would
    // make us write wherever it points.
    if (!OursOrRoot(st.st_uid)) return Refused("a link owned by another account");
    struct stat target;
    if (stat(hostPath.c_str(), &target) != 0) return Refused("a link to nothing");
    if (!S_ISREG(target.st_mode)) return Refused(std::string("a link to ") + KindOf(target.st_mode));
    found->isLink = true;
    found->st = target;
    return 0;
  }
  if (!S_ISREG(st.st_mode)) return Refused(KindOf(st.st_mode));
  found->st = st;
  return 0;
}

}  // namespace dialdex::platform
