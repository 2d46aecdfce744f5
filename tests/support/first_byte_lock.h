#pragma once
// Another node's hold on a lock file, as the door takes it: an
// open-file-description lock on the first byte, so that it is another
// holder's even to a door in the test's own process. Taken at once or not
// at all; it goes when the descriptor is closed.
#include <fcntl.h>

namespace dialdex::test_support {

// fcntl's answer: 0 when the lock is had.
inline int LockFirstByte(int fd, short type = F_WRLCK) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace dialdex::test_support
