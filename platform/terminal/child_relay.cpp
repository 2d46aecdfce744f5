#include "platform/terminal/child_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace dialdex::platform {

// The master does not block the relay.
bool ChildRelay::Pty::Open() {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  if (grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0) {
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (slave < 0) {
    Close();
    return false;
  }
  struct termios mode {};
  if (tcgetattr(slave, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
  }
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(slave, TIOCSWINSZ, &size);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

void ChildRelay::Pty::CloseSlave() {
  if (slave >= 0) ::close(slave);
  slave = -1;
}

void ChildRelay::Pty::Close() {
  CloseSlave();
  if (master >= 0) ::close(master);
  master = -1;
}

bool ChildRelay::Open() {
  if (IsOpen()) return true;
  if (!input_.Open() || !output_.Open()) {
    Close();
    return false;
  }
  childWriting_ = true;
  lastByte_ = std::chrono::steady_clock::now();
  return true;
}

void ChildRelay::Close() {
  input_.Close();
  output_.Close();
  childWriting_ = false;
  toChild_.clear();
}

bool ChildRelay::FromChild(const CallerSide& caller) {
  char buffer[4096];
  ssize_t n = ::read(output_.master, buffer, sizeof buffer);
  if (n > 0) {
    lastByte_ = std::chrono::steady_clock::now();
    return caller.toCaller(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  // EIO: every process has closed the slave side; nothing more will come.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) childWriting_ = false;
  return true;
}

void ChildRelay::ToChild() {
  ssize_t n = ::write(input_.master, toChild_.data(), toChild_.size());
  if (n > 0) {
    toChild_.erase(0, static_cast<std::size_t>(n));
    lastByte_ = std::chrono::steady_clock::now();
  } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
    toChild_.clear();  // the child has gone: what it did not read is nobody's
  }
}

bool ChildRelay::Relay(int callerFd, int timeoutMs, const CallerSide& caller) {
  // The child has its own copies by now; with ours closed, the output
  // master reports the moment the last of them is.
  input_.CloseSlave();
  output_.CloseSlave();
  // Once the child side is closed a master only reports that: leave it out.
  // The caller waits while the child is behind (see kToChildBound).
  const bool room = toChild_.size() < kToChildBound;
  pollfd fds[3] = {{room ? callerFd : -1, POLLIN, 0},
                   {childWriting_ ? output_.master : -1, POLLIN, 0},
                   {toChild_.empty() ? -1 : input_.master, POLLOUT, 0}};
  if (poll(fds, 3, timeoutMs) <= 0) return true;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    if (!caller.fromCaller(toChild_)) return false;
  }
  if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !FromChild(caller)) return false;
  if (fds[2].revents & (POLLHUP | POLLERR)) toChild_.clear();  // nobody left to read it
  else if (fds[2].revents & POLLOUT) ToChild();
  return true;
}

void ChildRelay::Drain(const CallerSide& caller) {
  if (!IsOpen()) return;
  input_.CloseSlave();
  output_.CloseSlave();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (childWriting_ && std::chrono::steady_clock::now() < deadline) {
    pollfd p{output_.master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) break;
    if (!FromChild(caller)) break;
  }
  Close();
}

}  // namespace dialdex::platform
