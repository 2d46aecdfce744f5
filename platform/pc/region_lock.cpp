#include "platform/pc/region_lock.h"

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "platform/pc/dos_error.h"

namespace dialdex::platform {

// Open-file-description locks rather than classic POSIX record locks: a POSIX
// lock belongs to the process, so closing ANY descriptor of the file (another
// module opening and closing it for one read) silently drops every lock the
// process holds on it, and two handles of one process never conflict. DOS
// locks belong to the handle; OFD locks do too.
int LockRegion(int fd, bool lock, std::uint32_t offset, std::uint32_t length) {
  if (fd < 0) return dos_error::kInvalidHandle;
  if (length == 0) return 0;  // an empty region: nothing to lock (fcntl would read 0 as "to the end")
  int mode = fcntl(fd, F_GETFL);
  if (mode < 0) return DosErrorOf(errno, dos_error::kInvalidHandle);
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
    return DosErrorOf(errno, dos_error::kInvalidFunction);
  }
}

}  // namespace dialdex::platform
