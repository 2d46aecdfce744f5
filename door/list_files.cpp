#include "door/list_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list/text_list.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::door {
namespace {

struct HostName {
  std::string dir, base;
};

// The host directory and file name a DOS name in the list directory comes to.
int Locate(const std::string& dosName, HostName* out) {
  const platform::ResolvedName r = platform::ResolveDosName(dosName, true);
  if (r.error != 0) return r.error;
  const std::size_t slash = r.hostPath.rfind('/');
  if (slash == std::string::npos) {
    *out = {".", r.hostPath};
  } else {
    *out = {slash == 0 ? "/" : r.hostPath.substr(0, slash), r.hostPath.substr(slash + 1)};
  }
  return 0;
}

// Why another account could swap a name in the directory; empty when none can.
std::string_view Swappable(int dirFd) {
  struct stat st;
  if (fstat(dirFd, &st) != 0) return "cannot be examined";
  if (st.st_uid != geteuid() && st.st_uid != 0) return "a directory owned by another account";
  if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
    return "a directory every account may write, without the sticky bit";
  return {};
}

std::string ArchiveBase(std::string_view ext) { return "BBSLIST." + std::string(ext); }

// The last component as written: a name of exactly that spelling is the one
// every lookup of the DOS name finds first, whatever other spellings exist.
std::string WrittenBase(const std::string& dosName) {
  const std::size_t cut = dosName.find_last_of("\\/:");
  return cut == std::string::npos ? dosName : dosName.substr(cut + 1);
}

}  // namespace

ListFiles::ListFiles(const toolkit::DoorConfig& config) : config_(config) {
  const std::string textName = config.archivedListPath + std::string(list::kTextListName);
  HostName where;
  if (int e = Locate(textName, &where); e != 0) platform::RunError(e, "create", textName);
  listDir_ = where.dir;
  if (int e = work_.Make(listDir_); e != 0) platform::RunError(e, "create", textName);
  if (const std::string_view why = Swappable(work_.ParentFd()); !why.empty())
    platform::RunError(platform::dos_error::kAccessDenied, "open", listDir_, why);
  // The command runs under the list directory's lock: any other such
  // directory is a killed door's.
  work_.RemoveLeftovers();
}

int ListFiles::PlaceArchive(std::string_view ext, std::string* why) {
  const std::string name = config_.archivedListPath + ArchiveBase(ext);
  HostName where;
  if (int e = Locate(name, &where); e != 0) {
    *why = name + " cannot be found";
    return e;
  }
  if (where.dir != listDir_) {
    *why = name + " is no longer in " + listDir_;
    return platform::dos_error::kPathNotFound;
  }
  struct stat moved;
  if (int e = work_.MoveOut(ArchiveBase(ext), WrittenBase(name), &moved); e != 0) {
    *why = "the archive could not be moved to " + name;
    return e;
  }
  // The driver finds its file by name, as any DOS program would: that name
  // must lead to what was moved there, and to nothing else.
  const platform::ResolvedName now = platform::ResolveDosName(name);
  struct stat st;
  if (now.error != 0 || lstat(now.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != moved.st_dev ||
      st.st_ino != moved.st_ino) {
    *why = name + " leads to another file than the archive just made";
    return platform::dos_error::kAccessDenied;
  }
  return 0;
}

}  // namespace dialdex::door
