#include "platform/terminal/line_write.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace dialdex::platform {
namespace {

// A write that takes only what fits. A socket is told so per call; anything
// else (a pty, a pipe) is non-blocking for the one write.
ssize_t WriteWhatFits(int fd, std::string_view bytes) {
  // MSG_NOSIGNAL: while a child runs, SIGPIPE has its default action.
  const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent >= 0 || errno != ENOTSOCK) return sent;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const int error = errno;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  errno = error;
  return written;
}

}  // namespace

ssize_t WriteBefore(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  if (bytes.empty()) return 0;
  for (;;) {
    const ssize_t n = WriteWhatFits(fd, bytes);
    if (n > 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return n;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    // An error or hang-up shows as ready: the next write reports it. A
    // deadline past what poll can wait for is waited for in turns.
    if (::poll(&p, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX))) < 0) return -1;
  }
}

int WriteToLine(int fd, std::string_view bytes, std::chrono::milliseconds stallBound) {
  using Clock = std::chrono::steady_clock;
  const auto deadlineFrom = [stallBound](Clock::time_point now) {
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    return stallBound >= room ? Clock::time_point::max() : now + stallBound;
  };
  auto deadline = deadlineFrom(Clock::now());
  while (!bytes.empty()) {
    const ssize_t n = WriteBefore(fd, bytes, deadline);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = deadlineFrom(Clock::now());
    } else if (n == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace dialdex::platform
