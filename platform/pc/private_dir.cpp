/*
 * Makes a temporary directory inside a given one, fills it with files and renames finished ones
 * out into the parent. Make has to succeed before the other file operations, which work relative
 * to two descriptors it leaves open, fd_ for the new directory and parentFd_ for the one around
 * it. Renaming either directory therefore does not send later work elsewhere. Remove empties and
 * deletes the directory; it runs on destruction and at the start of each Make.
 */
#include "platform/pc/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/pc/dos_file.h"
#include "platform/pc/write_all.h"

namespace dialdex::platform {
namespace {

// mkdtemp replaces the six X's in place, so the length stays the same; Make and RemoveLeftovers
// both count on that.
constexpr std::string_view kTemplate = ".dialdex-list.XXXXXX";

// Inode numbers repeat across file systems, so the device must match as well.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

struct DirCloser {
  void operator()(DIR* d) const noexcept { closedir(d); }
};
using DirListing = std::unique_ptr<DIR, DirCloser>;

// A listing of the directory open as dirFd on a descriptor of its own, so
// closing the listing leaves dirFd open.
DirListing ListDir(int dirFd) {
  const int listFd = dup(dirFd);
  if (listFd < 0) return nullptr;
  DirListing d(fdopendir(listFd));
  // fdopendir takes over the descriptor only when it succeeds; after a failure it is still ours to
  // close.
  if (!d) close(listFd);
  return d;
}

// Everything inside the directory open as dirFd, sub-directories included;
// a link is removed, never followed.
void EmptyDir(int dirFd) {
  const DirListing d = ListDir(dirFd);
  if (!d) return;
  while (const dirent* e = readdir(d.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Plain unlink removes files and links but fails on a directory, so what is left is tried as a
    // directory. O_NOFOLLOW refuses a link that took the name in between.
    if (unlinkat(dirFd, name.c_str(), 0) == 0) continue;
    const int sub = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    EmptyDir(sub);
    close(sub);
    // A directory can be removed only when empty, so this comes after the recursive call.
    unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

PrivateDir::~PrivateDir() { Remove(); }

// Also clears up after a Make that failed half way, when parentFd_ is open but fd_ is still -1. A
// second call finds both at -1 and closes nothing.
void PrivateDir::Remove() noexcept {
  if (fd_ >= 0) {
    EmptyDir(fd_);
    close(fd_);
    // Only the directory that was made: one put in its place by a rename stays.
    struct stat now;
    if (fstatat(parentFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, st_))
      unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR);
  }
  if (parentFd_ >= 0) close(parentFd_);
  fd_ = parentFd_ = -1;
  name_.clear();
  path_.clear();
}

int PrivateDir::Make(const std::string& hostDir) {
  Remove();
  parentFd_ = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // ENOENT here means that the directory itself is missing, so it is answered as a path error.
  if (parentFd_ < 0) return errno == ENOENT ? dos_error::kPathNotFound : DosErrorOf(errno);
  std::string path = hostDir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kTemplate;
  if (mkdtemp(path.data()) == nullptr) return DosErrorOf(errno);
  const std::string name = path.substr(path.size() - kTemplate.size());
  const int fd = openat(parentFd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  // What the name leads to now must be the directory just made: ours, and
  // for nobody else.
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    if (fd >= 0) close(fd);
    return dos_error::kAccessDenied;
  }
  // The members are set only after the checks, so Remove never empties a directory that was
  // refused.
  fd_ = fd;
  st_ = st;
  name_ = name;
  path_ = path;
  return 0;
}

// Deletes directories of the same name pattern left in the parent by earlier runs. It needs the
// parentFd_ that Make opens, and it passes over the directory now in use by comparing with name_.
void PrivateDir::RemoveLeftovers() {
  const DirListing d = ListDir(parentFd_);
  if (!d) return;
  const std::string_view prefix = kTemplate.substr(0, kTemplate.size() - 6);
  while (const dirent* e = readdir(d.get())) {
    const std::string name = e->d_name;
    if (!name.starts_with(prefix) || name.size() != kTemplate.size() || name == name_) continue;
    const int old = openat(parentFd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (old < 0) continue;
    struct stat st;
    // The owner is read from the open descriptor, so the directory checked is the one EmptyDir
    // then works on.
    if (fstat(old, &st) == 0 && st.st_uid == geteuid()) {
      EmptyDir(old);
      unlinkat(parentFd_, name.c_str(), AT_REMOVEDIR);
    }
    close(old);
  }
}

// O_EXCL makes an existing name an error instead of overwriting it. After a failed write the
// partial file stays until Erase or Remove.
int PrivateDir::WriteNewFile(std::string_view name, std::string_view bytes) {
  const std::string n(name);
  const int fd = openat(fd_, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return DosErrorOf(errno);
  int error = DosWriteErrorOf(WriteAll(fd, bytes));
  // Close can report a late write failure, but an earlier error is kept in preference to it.
  if (close(fd) != 0 && error == 0) error = DosErrorOf(errno);
  return error;
}

int PrivateDir::Erase(std::string_view name) {
  if (unlinkat(fd_, std::string(name).c_str(), 0) != 0) return DosErrorOf(errno);
  return 0;
}

// A link answers false even when it leads to a regular file.
bool PrivateDir::HasFile(std::string_view name) const {
  struct stat st;
  return fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The rename replaces an existing target in one step. The stat is taken before it, and *moved is
// filled in only on success; device and inode stay the same across the rename, so the caller can
// recognise the file later.
int PrivateDir::MoveOut(std::string_view name, std::string_view target, struct stat* moved) {
  const std::string from(name), to(target);
  struct stat st;
  if (fstatat(fd_, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return DosErrorOf(errno);
  if (!S_ISREG(st.st_mode)) return dos_error::kAccessDenied;
  if (renameat(fd_, from.c_str(), parentFd_, to.c_str()) != 0) return DosErrorOf(errno);
  *moved = st;
  return 0;
}

}  // namespace dialdex::platform
