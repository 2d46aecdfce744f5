#include "platform/terminal/line_write.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

namespace dialdex::platform {
namespace {

// MSG_NOSIGNAL: while a child runs, SIGPIPE has its default action.
ssize_t SendWhatFits(int fd, std::string_view bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Anything but a socket (a pty, a pipe) is made non-blocking for the one
// write.
ssize_t WriteWhatFitsShared(int fd, std::string_view bytes) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const int error = errno;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  errno = error;
  return written;
}

// A write that takes only what fits. A socket is told so per call.
ssize_t WriteWhatFits(int fd, std::string_view bytes) {
  const ssize_t sent = SendWhatFits(fd, bytes);
  if (sent >= 0 || errno != ENOTSOCK) return sent;
  return WriteWhatFitsShared(fd, bytes);
}

// Waits for room on `fd` until the deadline and writes with `write` what fits.
template <typename Write>
ssize_t WriteBeforeWith(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline,
                        Write write) {
  using Clock = std::chrono::steady_clock;
  if (bytes.empty()) return 0;
  for (;;) {
    const ssize_t n = write(bytes);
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

// The same terminal or pipe opened again, non-blocking: -1 where it cannot
// be, or where what opened is not the very object `fd` names.
int OwnNonBlocking(int fd, const struct stat& st) {
  if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat ownSt {};
  if (::fstat(own, &ownSt) != 0 || ownSt.st_dev != st.st_dev || ownSt.st_ino != st.st_ino ||
      ownSt.st_rdev != st.st_rdev) {
    ::close(own);
    return -1;
  }
  return own;
}

}  // namespace

ssize_t WriteBefore(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  return WriteBeforeWith(fd, bytes, deadline, [fd](std::string_view b) { return WriteWhatFits(fd, b); });
}

LineWriter::LineWriter(int fd) : fd_(fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  socket_ = S_ISSOCK(st.st_mode);
  if (!socket_) own_ = OwnNonBlocking(fd, st);
}

LineWriter::~LineWriter() {
  if (own_ >= 0) ::close(own_);
}

ssize_t LineWriter::WriteBefore(std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  return WriteBeforeWith(own_ >= 0 ? own_ : fd_, bytes, deadline, [this](std::string_view b) {
    if (socket_) return SendWhatFits(fd_, b);
    if (own_ >= 0) return ::write(own_, b.data(), b.size());
    return WriteWhatFits(fd_, b);
  });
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
