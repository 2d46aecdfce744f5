/*
 * Checks that the drop file's handle is an open socket of this process and, for handing it on,
 * clears its close-on-exec flag.
 */
#include "launcher/caller_socket.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>


namespace dialdex::launcher {

int CallerSocket(const DropFile& drop) {
  // The range is checked before the cast, which could turn a larger long into another descriptor's
  // number.
  if (drop.commType != CommType::kTelnet || drop.handle < 0 || drop.handle > INT_MAX) return -1;
  const int fd = static_cast<int>(drop.handle);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
  return fd;
}

int PassCallerSocket(const DropFile& drop) {
  const int fd = CallerSocket(drop);
  const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFD);
  if (flags < 0 || ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) return -1;
  return fd;
}

}  // namespace dialdex::launcher
