#include "platform/pc/dos_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/pc/dos_name.h"
#include "platform/pc/link_rule.h"
#include "platform/pc/write_all.h"

namespace dialdex::platform {

namespace {

constexpr std::string_view kChanged = "changed while it was opened";

}  // namespace

int EraseFile(std::string_view dosName) {
  ResolvedName r = ResolveDosName(dosName);
  if (r.error != 0) return r.error;
  struct stat st;
  if (lstat(r.hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dos_error::kAccessDenied;
  if (unlink(r.hostPath.c_str()) != 0) return DosErrorOf(errno);
  return 0;
}

// ---- DosFile ----

DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) { other.fd_ = -1; }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    name_ = std::move(other.name_);
    other.fd_ = -1;
  }
  return *this;
}

DosFile::~DosFile() { Release(); }

// The close nobody asked for (a reopen, a move, the destructor) has no one to
// tell of an error; whoever cares calls Close first.
void DosFile::Release() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

namespace {

// The name may be swapped between the check and the open: what was opened
// must be the regular file that was checked.
bool SameFile(int fd, const struct stat& checked) {
  struct stat now;
  return fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == checked.st_dev && now.st_ino == checked.st_ino;
}

// Opened without waiting (a FIFO or a device would hold open() for ever);
// once it is known to be the regular file that was checked, reads and writes
// wait as usual.
DosResult OpenTyped(const std::string& hostPath, int flags, const WritableName& name, int* fd) {
  int f = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (name.isLink ? 0 : O_NOFOLLOW),
                 static_cast<mode_t>(0644));
  if (f < 0) return errno == ELOOP ? Refused(kChanged) : DosResult(DosErrorOf(errno));
  if (!SameFile(f, name.st) || ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(f);
    return Refused(kChanged);
  }
  *fd = f;
  return 0;
}

// An existing file under the link rule, read or written.
DosResult OpenHostOnce(const std::string& hostPath, int flags, int* fd) {
  WritableName name;
  if (DosResult e = CheckWritableName(hostPath, &name); e != 0) return e;
  if (!name.exists) return dos_error::kFileNotFound;
  // DOS refuses write access to a read-only file even for the super-user.
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing && ReadOnlyOnDisk(name.st)) return dos_error::kAccessDenied;
  return OpenTyped(hostPath, flags, name, fd);
}

// Another node replacing the file renames a new one over the name between
// our check and our open; that is no planted name, so look again.
constexpr int kOpenAttempts = 5;

template <typename Once>
DosResult Retried(Once once) {
  DosResult e;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    e = once();
    if (e != dos_error::kAccessDenied || e.Why() != kChanged) break;
  }
  return e;
}

DosResult OpenExisting(std::string_view dosName, int flags, int* fd) {
  return Retried([&] {
    ResolvedName r = ResolveDosName(dosName);
    if (r.error != 0) return r.Result();
    return OpenHostOnce(r.hostPath, flags, fd);
  });
}

// An existing file (under the link rule) or a new one, not truncated.
DosResult OpenHostForWritingOnce(const std::string& hostPath, mode_t mode, int* fd) {
  WritableName name;
  if (DosResult e = CheckWritableName(hostPath, &name); e != 0) return e;
  if (name.exists) {
    if (ReadOnlyOnDisk(name.st)) return dos_error::kAccessDenied;
    return OpenTyped(hostPath, O_RDWR, name, fd);
  }
  int f = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (f < 0) return errno == EEXIST || errno == ELOOP ? Refused(kChanged) : DosResult(DosErrorOf(errno));
  *fd = f;
  return 0;
}

DosResult OpenForWriting(std::string_view dosName, mode_t mode, int* fd) {
  return Retried([&] {
    ResolvedName r = ResolveDosName(dosName, true);
    if (r.error != 0) return r.Result();
    return OpenHostForWritingOnce(r.hostPath, mode, fd);
  });
}

}  // namespace

template <typename Opener>
DosResult DosFile::OpenWith(std::string name, Opener open) {
  Release();
  int f = -1;
  if (DosResult e = open(&f); e != 0) return e;
  fd_ = f;
  name_ = std::move(name);
  return 0;
}

DosResult DosFile::OpenExistingAs(std::string_view dosName, int flags) {
  return OpenWith(std::string(dosName), [&](int* fd) { return OpenExisting(dosName, flags, fd); });
}

DosResult DosFile::Open(std::string_view dosName) { return OpenExistingAs(dosName, O_RDWR); }

DosResult DosFile::OpenRead(std::string_view dosName) { return OpenExistingAs(dosName, O_RDONLY); }

DosResult DosFile::OpenHostRead(const std::string& hostPath) {
  return OpenWith(hostPath, [&](int* fd) { return Retried([&] { return OpenHostOnce(hostPath, O_RDONLY, fd); }); });
}

DosResult DosFile::Create(std::string_view dosName) {
  return OpenWith(std::string(dosName), [&](int* fd) -> DosResult {
    if (DosResult e = OpenForWriting(dosName, 0644, fd); e != 0) return e;
    if (::ftruncate(*fd, 0) != 0) {
      int e = DosErrorOf(errno);
      ::close(*fd);
      return e;
    }
    return 0;
  });
}

DosResult DosFile::OpenOrCreate(std::string_view dosName, mode_t mode) {
  return OpenWith(std::string(dosName), [&](int* fd) { return OpenForWriting(dosName, mode, fd); });
}

DosResult DosFile::OpenOrCreateHost(const std::string& hostPath, mode_t mode) {
  return OpenWith(hostPath,
                  [&](int* fd) { return Retried([&] { return OpenHostForWritingOnce(hostPath, mode, fd); }); });
}

DosResult DosFile::CreateNew(std::string_view dosName) {
  return OpenWith(std::string(dosName), [&](int* fd) -> DosResult {
    ResolvedName r = ResolveDosName(dosName, true);
    if (r.error != 0) return r.Result();
    struct stat st;
    if (lstat(r.hostPath.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return dos_error::kAccessDenied;
      // Whatever was left or planted under the name goes; it is never followed.
      if (::unlink(r.hostPath.c_str()) != 0 && errno != ENOENT) return DosErrorOf(errno);
    }
    *fd = ::open(r.hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return *fd < 0 ? DosResult(DosErrorOf(errno)) : DosResult();
  });
}

int DosFile::Read(void* buffer, std::size_t count, std::size_t* got) {
  *got = 0;
  if (fd_ < 0) return dos_error::kFileNotOpen;
  auto* p = static_cast<char*>(buffer);
  while (*got < count) {
    ssize_t n = ::read(fd_, p + *got, count - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorOf(errno, dos_error::kReadPastEnd);
    }
    if (n == 0) break;
    *got += static_cast<std::size_t>(n);
  }
  return 0;
}

int DosFile::ReadExact(void* buffer, std::size_t count) {
  std::size_t got = 0;
  if (int e = Read(buffer, count, &got); e != 0) return e;
  return got == count ? 0 : dos_error::kReadPastEnd;
}

int DosFile::Write(const void* buffer, std::size_t count) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  return DosErrorOf(WriteAll(fd_, {static_cast<const char*>(buffer), count}), dos_error::kShortWrite);
}

int DosFile::Seek(std::int64_t position) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  if (position < 0) return dos_error::kInvalidFunction;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return DosErrorOf(errno, dos_error::kInvalidFunction);
  return 0;
}

int DosFile::Size(std::int64_t* size) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  struct stat st;
  if (fstat(fd_, &st) != 0) return DosErrorOf(errno);
  *size = static_cast<std::int64_t>(st.st_size);
  return 0;
}

int DosFile::Position(std::int64_t* position) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return DosErrorOf(errno, dos_error::kInvalidFunction);
  *position = static_cast<std::int64_t>(p);
  return 0;
}

int DosFile::Sync() {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  if (::fsync(fd_) != 0 && errno != EINVAL) return DosErrorOf(errno, dos_error::kShortWrite);
  return 0;
}

int DosFile::Close() {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  int f = fd_;
  fd_ = -1;
  if (::close(f) != 0 && errno != EINTR) return DosErrorOf(errno, dos_error::kShortWrite);
  return 0;
}

}  // namespace dialdex::platform
