/*
 * Replaces a file by writing a temporary beside it and renaming that over the name. ReplaceFile
 * resolves a DOS name and passes the host path to ReplaceHostFile, which applies the link rule,
 * copies the old file's mode, writes, flushes if asked and renames. Until the rename the work is
 * on the temporary alone, so a failure there only has to delete it.
 */
#include "platform/pc/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/pc/directory_names.h"
#include "platform/pc/dos_name.h"
#include "platform/pc/link_rule.h"
#include "platform/pc/write_all.h"

namespace dialdex::platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// EINVAL from fsync means the file system cannot sync a directory, which is not counted as a
// failure.
int SyncDirectory(const std::string& dir) {
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return DosErrorOf(errno, dos_error::kShortWrite);
  int rc = 0;
  if (::fsync(d) != 0 && errno != EINVAL) rc = DosErrorOf(errno, dos_error::kShortWrite);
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
    // The 12 is eight hex digits plus ".tmp": for NODE.DAT a match looks like
    // .NODE.DAT.0123abcd.tmp. Change it together with the suffix made in ReplaceHostFile.
    return n.size() == prefix.size() + 12 && n.starts_with(prefix) && n.ends_with(".tmp");
  };
  for (const std::string& n : NamesIn(dir, isTemporary)) {
    std::string path = JoinPath(dir, n);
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
  // rename would replace the link itself, so the target becomes the resolved path; the temporary
  // is then made in the real file's directory too.
  if (name.isLink) {
    // The sysop's own link: replace what it points at, and keep the link.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return DosErrorOf(errno);
    target = real;
    std::free(real);
  }
  // rename needs write permission on the directory only, so a read-only file has to be refused
  // here.
  if (exists && ReadOnlyOnDisk(old)) return dos_error::kAccessDenied;

  // The temporary shares the target's directory because rename cannot cross file systems.
  std::string dir = DirectoryOf(target);
  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  std::random_device rd;
  std::string temp;
  int fd = -1;
  // Only a name already taken is worth another try; any other error ends the call.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
    temp = JoinPath(dir, TempPrefix(base) + suffix + ".tmp");
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return DosErrorOf(errno);
  }
  if (fd < 0) return dos_error::kAccessDenied;

  // The code is worked out from errno before fail runs, so close and unlink cannot disturb it.
  auto fail = [&](int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return code;
  };
  if (exists) {
    // The mode given to open is cut by the umask; fchmod sets the old bits exactly.
    if (fchmod(fd, old.st_mode & 07777) != 0) return fail(DosErrorOf(errno));
    // Only the super-user can give the file back to its owner; others keep theirs.
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0 &&
        errno != EPERM)
      return fail(DosErrorOf(errno));
  }
  if (int err = WriteAll(fd, bytes); err != 0) return fail(DosErrorOf(err, dos_error::kShortWrite));
  const bool flushed = durability == Durability::kFlushed;
  if (flushed && ::fsync(fd) != 0 && errno != EINVAL) return fail(DosErrorOf(errno, dos_error::kShortWrite));
  int f = fd;
  // Cleared before the close so that fail does not close the same descriptor a second time.
  fd = -1;
  if (::close(f) != 0 && errno != EINTR) return fail(DosErrorOf(errno, dos_error::kShortWrite));
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(DosErrorOf(errno));
  RemoveStaleTemporaries(dir, base);
  // The new name is only durable once the directory is.
  return flushed ? SyncDirectory(dir) : 0;
}

}  // namespace dialdex::platform
