/*
 * Works on a view that shrinks from the front: if 4 of 10 bytes are taken, the next call offers 6;
 * EINTR repeats it unchanged.
 */
#include "platform/pc/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace dialdex::platform {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

}  // namespace dialdex::platform
