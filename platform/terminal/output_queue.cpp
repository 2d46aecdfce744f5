#include "platform/terminal/output_queue.h"

#include <sys/ioctl.h>

namespace dialdex::platform {

std::size_t QueuedOutputBytes(int fd) {
  // SIOCOUTQ is TIOCOUTQ: one request answers for sockets and terminals.
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::size_t>(queued);
}

}  // namespace dialdex::platform
