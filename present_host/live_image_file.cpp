#include "present_host/live_image_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <utility>

#include "platform/pc/replace_file.h"

namespace dialdex::present_host {
namespace {

// Someone opening the spare while it is leased breaks the lease, which is
// told by a signal: one that is ignored unless asked for, so that it cannot
// end the session. The opener waits the few microseconds of the write. The
// kernel forgets the choice whenever a lease is given up (it would send
// SIGIO, which ends the process), so it is made again for each lease.
constexpr int kLeaseBreakSignal = SIGURG;

// A refusal that says the file system has no leases, not that someone holds
// the file.
bool NoLeasesHere(int error) {
  return error == EINVAL || error == ENOSYS || error == EACCES || error == EPERM || error == ENOLCK;
}

bool WriteWhole(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The whole path's way, for a directory that could not be held and for a
// name the sysop made a link (which it keeps): the one replace of every
// program, without waiting for the disk.
bool ReplaceByPath(const std::string& path, std::string_view bytes) {
  return platform::ReplaceHostFile(path, bytes, platform::Durability::kLive) == 0;
}

// A new file of its own at `name` in `dirFd`: one left there (a crash, or
// planted) is removed by name, never followed, and the name made afresh.
int CreateTemporary(int dirFd, const std::string& name) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dirFd, name.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlinkat(dirFd, name.c_str(), 0) == 0) fd = ::openat(dirFd, name.c_str(), kFlags, 0644);
  return fd;
}

std::pair<std::string, std::string> DirectoryAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

LiveImageFile::LiveImageFile(std::string path) : path_(std::move(path)) {
  auto [dir, name] = DirectoryAndName(path_);
  name_ = std::move(name);
  tempName_ = name_ + "." + std::to_string(::getpid());
  if (!name_.empty()) dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

LiveImageFile::~LiveImageFile() {
  DropSpare();  // the picture at the name stays
  Close(shown_);
  if (dirFd_ >= 0) ::close(dirFd_);
}

void LiveImageFile::Close(OwnFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file = OwnFile{};
}

void LiveImageFile::DropSpare() {
  if (spare_.fd < 0) return;
  ::unlinkat(dirFd_, tempName_.c_str(), 0);
  Close(spare_);
}

bool LiveImageFile::Replace(std::string_view bytes) {
  return dirFd_ >= 0 ? ReplaceInDirectory(bytes) : ReplaceByPath(path_, bytes);
}

bool LiveImageFile::ReplaceInDirectory(std::string_view bytes) {
  struct stat st {};
  const bool named = ::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (named && !S_ISREG(st.st_mode)) return ReplaceByPath(path_, bytes);
  // A name that no longer holds our picture (removed, or written by someone
  // else) has nothing of ours to take turns with.
  if (!named || st.st_dev != shown_.dev || st.st_ino != shown_.ino) Close(shown_);
  bool swapped = false;
  // A spare that vanished from its name is dropped, and a new one made once.
  const bool published = (RewriteSpare(bytes) && Publish(&swapped)) || (WriteNewSpare(bytes) && Publish(&swapped));
  if (!published) {
    DropSpare();
    return false;
  }
  // A plain rename took the old picture's place: nothing of it is left.
  if (!swapped) Close(shown_);
  std::swap(shown_, spare_);
  // The picture before is now at the temporary name: the next spare when it
  // is ours, else removed.
  if (swapped && spare_.fd < 0) ::unlinkat(dirFd_, tempName_.c_str(), 0);
  return true;
}

bool LiveImageFile::RewriteSpare(std::string_view bytes) {
  if (spare_.fd < 0) return false;
  if (!leases_ || ::fcntl(spare_.fd, F_SETSIG, kLeaseBreakSignal) != 0 ||
      ::fcntl(spare_.fd, F_SETLEASE, F_WRLCK) != 0) {
    // Held by a reader, or no leases here: it cannot be rewritten safely.
    if (leases_ && NoLeasesHere(errno)) leases_ = false;
    DropSpare();
    return false;
  }
  bool written = WriteWhole(spare_.fd, bytes);
  if (written && spare_.size != bytes.size()) written = ::ftruncate(spare_.fd, static_cast<off_t>(bytes.size())) == 0;
  ::fcntl(spare_.fd, F_SETLEASE, F_UNLCK);
  if (!written) {
    DropSpare();
    return false;
  }
  spare_.size = bytes.size();
  return true;
}

bool LiveImageFile::WriteNewSpare(std::string_view bytes) {
  DropSpare();
  const int fd = CreateTemporary(dirFd_, tempName_);
  if (fd < 0) return false;
  struct stat st {};
  if (::fchmod(fd, 0644) != 0 || ::fstat(fd, &st) != 0 || !WriteWhole(fd, bytes)) {
    ::unlinkat(dirFd_, tempName_.c_str(), 0);
    ::close(fd);
    return false;
  }
  spare_ = OwnFile{fd, st.st_dev, st.st_ino, bytes.size()};
  return true;
}

// The new picture takes the name in one step. Swapping it with the one shown
// keeps the file system from pushing the new data towards the disk, as it
// does when a rename replaces a file; the first picture, with nothing to
// swap, is renamed in.
bool LiveImageFile::Publish(bool* swapped) {
  *swapped = ::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_EXCHANGE) == 0;
  return *swapped || ::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) == 0;
}

}  // namespace dialdex::present_host
