#include "platform/pc/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

#include "platform/pc/ascii_case.h"
#include "platform/pc/directory_names.h"
#include "platform/pc/write_all.h"

namespace dialdex::platform {

namespace {

constexpr std::string_view kChanged = "changed while it was opened";

// errno to the DOS code a program of that era would have seen. `fallback`
// covers the errors DOS has no name for (a read fault, a write fault).
int DosCode(int err, int fallback = dos_error::kAccessDenied) {
  switch (err) {
    case 0: return dos_error::kNone;
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST: return dos_error::kAccessDenied;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyFiles;
    case EBADF: return dos_error::kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kShortWrite;
    case EAGAIN: return dos_error::kLockViolation;
    case ENOLCK: return 36;  // sharing buffer overflow
    default: return fallback;
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

enum class Lookup { kFound, kMissing, kUnreadable };

// Finds `name` in the host directory `dir`: the exact spelling when it exists,
// else the first entry (in byte order) equal to it without regard to case.
// "." and ".." are taken as they are.
// `exactStat`, where given, receives the lstat of a name found as written
// (and is left alone otherwise), so the caller need not ask again.
Lookup FindEntry(const std::string& dir, std::string_view name, std::string* found,
                 std::optional<struct stat>* exactStat = nullptr) {
  struct stat st;
  std::string exact = Join(dir, name);
  if (name == "." || name == "..") {
    *found = std::string(name);
    return Lookup::kFound;
  }
  if (lstat(exact.c_str(), &st) == 0) {
    *found = std::string(name);
    if (exactStat != nullptr) *exactStat = st;
    return Lookup::kFound;
  }
  int error = 0;
  const std::vector<std::string> same =
      NamesIn(dir, [&](std::string_view entry) { return SameLetters(entry, name); }, &error);
  if (error != 0) return error == ENOENT || error == ENOTDIR ? Lookup::kMissing : Lookup::kUnreadable;
  if (same.empty()) return Lookup::kMissing;
  *found = *std::min_element(same.begin(), same.end());
  return Lookup::kFound;
}

bool OursOrRoot(uid_t uid) { return uid == 0 || uid == geteuid(); }

// A directory on the way to a name, judged by the lstat of `path` taken a
// moment before.
DosResult CheckDirectoryStat(const std::string& path, struct stat st) {
  const char* at = path.empty() ? "." : path.c_str();
  if (S_ISLNK(st.st_mode)) {
    if (!OursOrRoot(st.st_uid)) return DosResult(dos_error::kAccessDenied, "a link owned by another account");
    if (stat(at, &st) != 0) return DosResult(dos_error::kAccessDenied, "a link to nothing");
  }
  return S_ISDIR(st.st_mode) ? DosResult() : DosResult(dos_error::kPathNotFound);
}

}  // namespace

// A directory on the way to a name: a link there is followed only when it is
// ours or root's, as a link at a file's name is.
DosResult CheckDirectory(const std::string& path) {
  struct stat st;
  if (lstat(path.empty() ? "." : path.c_str(), &st) != 0) return dos_error::kPathNotFound;
  return CheckDirectoryStat(path, st);
}

namespace {

struct SplitName {
  std::string base;                     // host directory the components start from ("" = current)
  std::vector<std::string> components;  // as written, empty ones dropped
  bool trailingSeparator = false;
  int error = 0;
};

SplitName Split(std::string_view dosName) {
  SplitName out;
  // The host path would end at the NUL and name another file (a directory
  // setting "LIST.DAT\0" would make BBSLIST.TXT overwrite LIST.DAT).
  if (dosName.find('\0') != std::string_view::npos) {
    out.error = dos_error::kPathNotFound;
    return out;
  }
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    std::string var = "DIALDEX_DRIVE_";
    var += UpperCase(rest[0]);
    const char* dir = std::getenv(var.c_str());
    if (dir == nullptr || *dir == '\0') {
      out.error = dos_error::kPathNotFound;
      return out;
    }
    out.base = dir;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    out.base = "/";
  }
  std::size_t start = 0;
  for (std::size_t k = 0; k <= rest.size(); ++k) {
    if (k == rest.size() || IsSeparator(rest[k])) {
      if (k > start) out.components.emplace_back(rest.substr(start, k - start));
      start = k + 1;
    }
  }
  out.trailingSeparator = !rest.empty() && IsSeparator(rest.back());
  return out;
}

// Walks the first `upTo` components, each a directory matched without regard
// to case. Answers the host directory reached.
DosResult WalkDirectories(const SplitName& split, std::size_t upTo, std::string* dir) {
  std::string path = split.base;
  for (std::size_t k = 0; k < upTo; ++k) {
    std::string found;
    std::optional<struct stat> seen;
    switch (FindEntry(path, split.components[k], &found, &seen)) {
      case Lookup::kFound: break;
      case Lookup::kMissing: return dos_error::kPathNotFound;
      case Lookup::kUnreadable: return dos_error::kAccessDenied;
    }
    path = Join(path, found);
    if (DosResult e = seen ? CheckDirectoryStat(path, *seen) : CheckDirectory(path); e != 0) return e;
  }
  *dir = path;
  return 0;
}

// DOS find-first name matching: the pattern and the name are compared as name
// and extension (split at the last dot); '*' matches the rest of its part, '?'
// one character or the end of the part.
bool MatchPart(std::string_view pattern, std::string_view text) {
  std::size_t t = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    char pc = pattern[p];
    if (pc == '*') return true;
    if (pc == '?') {
      if (t < text.size()) ++t;
      continue;
    }
    if (t >= text.size() || UpperCase(pc) != UpperCase(text[t]))
      return false;
    ++t;
  }
  return t == text.size();
}

void SplitExtension(std::string_view name, std::string_view* stem, std::string_view* ext) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    *stem = name;
    *ext = {};
  } else {
    *stem = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

bool DosMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;  // every name, with or without an extension
  std::string_view ps, pe, ns, ne;
  SplitExtension(pattern, &ps, &pe);
  SplitExtension(name, &ns, &ne);
  return MatchPart(ps, ns) && MatchPart(pe, ne);
}

bool HasWildcards(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

// Finds the first entry matching the name's last component; `regularOnly`
// skips directories and devices.
bool Find(std::string_view dosName, bool regularOnly, std::int64_t* size) {
  SplitName split = Split(dosName);
  if (split.error != 0 || split.components.empty() || split.trailingSeparator) return false;
  std::string dir;
  if (WalkDirectories(split, split.components.size() - 1, &dir) != 0) return false;
  const std::string& last = split.components.back();
  auto accept = [&](const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (regularOnly && !S_ISREG(st.st_mode)) return false;
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    return true;
  };
  if (!HasWildcards(last)) {
    std::string found;
    if (FindEntry(dir, last, &found) != Lookup::kFound) return false;
    return accept(Join(dir, found));
  }
  std::vector<std::string> names =
      NamesIn(dir, [&](std::string_view n) { return n != "." && n != ".." && DosMatch(last, n); });
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (accept(Join(dir, n))) return true;
  return false;
}

bool ReadOnlyOnDisk(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }


DosResult Refuse(std::string_view reason) { return DosResult(dos_error::kAccessDenied, std::string(reason)); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

DosResult CheckWritableName(const std::string& hostPath, WritableName* found, const struct stat* seen) {
  *found = WritableName{};
  struct stat st;
  if (seen != nullptr) {
    st = *seen;
  } else if (lstat(hostPath.c_str(), &st) != 0) {
    return errno == ENOENT ? 0 : DosCode(errno);
  }
  found->exists = true;
  if (S_ISLNK(st.st_mode)) {
    // In a directory other accounts may write to, a link of theirs would
    // make us write wherever it points.
    if (!OursOrRoot(st.st_uid)) return Refuse("a link owned by another account");
    struct stat target;
    if (stat(hostPath.c_str(), &target) != 0) return Refuse("a link to nothing");
    if (!S_ISREG(target.st_mode)) return Refuse(std::string("a link to ") + KindOf(target.st_mode));
    found->isLink = true;
    found->st = target;
    return 0;
  }
  if (!S_ISREG(st.st_mode)) return Refuse(KindOf(st.st_mode));
  found->st = st;
  return 0;
}

int DosErrorOf(int err) { return DosCode(err); }

int DosWriteErrorOf(int err) { return DosCode(err, dos_error::kShortWrite); }

ResolvedName ResolveDosName(std::string_view dosName, bool forCreate) {
  ResolvedName out;
  SplitName split = Split(dosName);
  if (split.error != 0) {
    out.error = split.error;
    return out;
  }
  if (split.components.empty()) {
    // "C:" or "\" alone: the directory itself.
    if (split.base.empty() && dosName.empty()) {
      out.error = dos_error::kFileNotFound;
      return out;
    }
    out.hostPath = split.base.empty() ? "." : split.base;
    return out;
  }
  // A name ending in a separator names a directory: every component must exist.
  bool lastIsFile = !split.trailingSeparator;
  std::size_t dirs = lastIsFile ? split.components.size() - 1 : split.components.size();
  std::string dir;
  if (DosResult e = WalkDirectories(split, dirs, &dir); e != 0) {
    out.error = e.Code();
    out.why = e.Why();
    return out;
  }
  if (!lastIsFile) {
    out.hostPath = dir.empty() ? "." : dir;
    return out;
  }
  const std::string& last = split.components.back();
  std::string found;
  switch (FindEntry(dir, last, &found, &out.seen)) {
    case Lookup::kFound: break;
    case Lookup::kMissing:
      if (!forCreate) {
        out.error = dos_error::kFileNotFound;
        return out;
      }
      found = last;
      break;
    case Lookup::kUnreadable:
      out.error = dos_error::kAccessDenied;
      return out;
  }
  out.hostPath = Join(dir, found);
  return out;
}

bool FindFirst(std::string_view dosName) { return Find(dosName, false, nullptr); }

bool FindFirstFile(std::string_view dosName, std::int64_t* size) {
  std::int64_t s = 0;
  if (!Find(dosName, true, &s)) return false;
  if (size != nullptr) *size = s;
  return true;
}

int EraseFile(std::string_view dosName) {
  ResolvedName r = ResolveDosName(dosName);
  if (r.error != 0) return r.error;
  struct stat st;
  if (lstat(r.hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dos_error::kAccessDenied;
  if (unlink(r.hostPath.c_str()) != 0) return DosCode(errno);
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
  if (f < 0) return errno == ELOOP ? Refuse(kChanged) : DosResult(DosCode(errno));
  if (!SameFile(f, name.st) || ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(f);
    return Refuse(kChanged);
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
  if (f < 0) return errno == EEXIST || errno == ELOOP ? Refuse(kChanged) : DosResult(DosCode(errno));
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
      int e = DosCode(errno);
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
      if (::unlink(r.hostPath.c_str()) != 0 && errno != ENOENT) return DosCode(errno);
    }
    *fd = ::open(r.hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return *fd < 0 ? DosResult(DosCode(errno)) : DosResult();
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
      return DosCode(errno, dos_error::kReadPastEnd);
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
  return DosCode(WriteAll(fd_, {static_cast<const char*>(buffer), count}), dos_error::kShortWrite);
}

int DosFile::Seek(std::int64_t position) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  if (position < 0) return dos_error::kInvalidFunction;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return DosCode(errno, dos_error::kInvalidFunction);
  return 0;
}

int DosFile::Size(std::int64_t* size) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  struct stat st;
  if (fstat(fd_, &st) != 0) return DosCode(errno);
  *size = static_cast<std::int64_t>(st.st_size);
  return 0;
}

int DosFile::Position(std::int64_t* position) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return DosCode(errno, dos_error::kInvalidFunction);
  *position = static_cast<std::int64_t>(p);
  return 0;
}

int DosFile::Sync() {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  if (::fsync(fd_) != 0 && errno != EINVAL) return DosCode(errno, dos_error::kShortWrite);
  return 0;
}

int DosFile::Close() {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  int f = fd_;
  fd_ = -1;
  if (::close(f) != 0 && errno != EINTR) return DosCode(errno, dos_error::kShortWrite);
  return 0;
}

// ---- Region locks ----

// Open-file-description locks rather than classic POSIX record locks: a POSIX
// lock belongs to the process, so closing ANY descriptor of the file (another
// module opening and closing it for one read) silently drops every lock the
// process holds on it, and two handles of one process never conflict. DOS
// locks belong to the handle; OFD locks do too.
int LockRegion(int fd, bool lock, std::uint32_t offset, std::uint32_t length) {
  if (fd < 0) return dos_error::kInvalidHandle;
  if (length == 0) return 0;  // an empty region: nothing to lock (fcntl would read 0 as "to the end")
  int mode = fcntl(fd, F_GETFL);
  if (mode < 0) return DosCode(errno, dos_error::kInvalidHandle);
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  // A handle opened for reading only can hold a shared lock, which still
  // keeps writers out.
  fl.l_type = static_cast<short>(!lock ? F_UNLCK : ((mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK));
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EACCES || errno == EAGAIN) return dos_error::kLockViolation;
    return DosCode(errno, dos_error::kInvalidFunction);
  }
}

// ---- Whole-file replacement ----

namespace {

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int SyncDirectory(const std::string& dir) {
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return DosCode(errno, dos_error::kShortWrite);
  int rc = 0;
  if (::fsync(d) != 0 && errno != EINVAL) rc = DosCode(errno, dos_error::kShortWrite);
  ::close(d);
  return rc;
}

std::string TempPrefix(const std::string& base) { return "." + base + "."; }

// A rewrite killed half-way leaves its temporary behind. One older than an
// hour is certainly no rewrite in progress (those take milliseconds).
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
  const std::string prefix = TempPrefix(base);
  const time_t cutoff = time(nullptr) - 3600;
  auto isTemporary = [&](std::string_view n) {
    return n.size() == prefix.size() + 12 && n.starts_with(prefix) && n.ends_with(".tmp");
  };
  for (const std::string& n : NamesIn(dir, isTemporary)) {
    std::string path = Join(dir, n);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < cutoff) ::unlink(path.c_str());
  }
}

}  // namespace

DosResult ReplaceFile(std::string_view dosName, std::string_view bytes) {
  ResolvedName r = ResolveDosName(dosName, true);
  if (r.error != 0) return r.Result();
  return ReplaceHostFile(r.hostPath, bytes);
}

DosResult ReplaceHostFile(const std::string& path, std::string_view bytes, Durability durability) {
  std::string target = path;
  WritableName name;
  if (DosResult e = CheckWritableName(path, &name); e != 0) return e;
  const bool exists = name.exists;
  struct stat old = name.st;
  if (name.isLink) {
    // The sysop's own link: replace what it points at, and keep the link.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return DosCode(errno);
    target = real;
    std::free(real);
  }
  if (exists && ReadOnlyOnDisk(old)) return dos_error::kAccessDenied;

  std::string dir = DirectoryOf(target);
  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  std::random_device rd;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
    temp = Join(dir, TempPrefix(base) + suffix + ".tmp");
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return DosCode(errno);
  }
  if (fd < 0) return dos_error::kAccessDenied;

  auto fail = [&](int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return code;
  };
  if (exists) {
    if (fchmod(fd, old.st_mode & 07777) != 0) return fail(DosCode(errno));
    // Only the super-user can give the file back to its owner; others keep theirs.
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0 &&
        errno != EPERM)
      return fail(DosCode(errno));
  }
  if (int err = WriteAll(fd, bytes); err != 0) return fail(DosCode(err, dos_error::kShortWrite));
  const bool flushed = durability == Durability::kFlushed;
  if (flushed && ::fsync(fd) != 0 && errno != EINVAL) return fail(DosCode(errno, dos_error::kShortWrite));
  int f = fd;
  fd = -1;
  if (::close(f) != 0 && errno != EINTR) return fail(DosCode(errno, dos_error::kShortWrite));
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(DosCode(errno));
  RemoveStaleTemporaries(dir, base);
  // The new name is only durable once the directory is.
  return flushed ? SyncDirectory(dir) : 0;
}

// ---- Text files ----

DosResult TextReader::Open(std::string_view dosName) {
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  DosResult e = file_.OpenRead(dosName);
  error_ = e.Code();
  return e;
}

int TextReader::Fill() {
  if (eof_ || error_ != 0) return error_;
  buffer_.erase(0, pos_);
  pos_ = 0;
  char chunk[4096];
  std::size_t got = 0;
  error_ = file_.Read(chunk, sizeof chunk, &got);
  if (error_ != 0) return error_;
  if (got == 0) eof_ = true;
  buffer_.append(chunk, got);
  return 0;
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  constexpr char kCtrlZ = 0x1A;
  auto peek = [&](char* c) {
    if (pos_ >= buffer_.size()) {
      Fill();
      if (pos_ >= buffer_.size()) return false;
    }
    *c = buffer_[pos_];
    return true;
  };
  char c = 0;
  if (!peek(&c) || c == kCtrlZ) return false;
  for (;;) {
    if (!peek(&c)) return error_ == 0;
    if (c == kCtrlZ) {
      // Leave the Ctrl-Z in place: it ends the file for the next call too.
      return true;
    }
    ++pos_;
    if (c == '\r') {
      if (peek(&c) && c == '\n') ++pos_;
      return true;
    }
    if (line.size() < 255) line.push_back(c);
  }
}

}  // namespace dialdex::platform
