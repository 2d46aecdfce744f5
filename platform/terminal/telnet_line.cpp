#include "platform/terminal/telnet_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace dialdex::platform {
namespace {

// A pty for the child, raw both ways (no echo, no line ends changed, no
// signal keys): the caller's program and the child talk through it as if
// the child had the socket. The master does not block the relay.
bool OpenRawPty(int& master, int& slave) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  if (grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0) {
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (slave < 0) {
    ::close(master);
    master = -1;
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

}  // namespace

TelnetLine::TelnetLine(int socketFd) : fd_(socketFd) { Flush(); }

TelnetLine::~TelnetLine() { ClosePty(); }

bool TelnetLine::Flush() {
  std::string wire = codec_.TakeWire();
  std::string_view left = wire;
  while (!left.empty() && !peerGone_) {
    // MSG_NOSIGNAL: while a child runs, SIGPIPE has its default action.
    ssize_t n = ::send(fd_, left.data(), left.size(), MSG_NOSIGNAL);
    if (n > 0) {
      left.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      peerGone_ = true;
    }
  }
  return !peerGone_;
}

ssize_t TelnetLine::Read(std::string& keys) {
  if (peerGone_) return 0;
  char buffer[512];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n <= 0) return n;
  codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
  keys += codec_.TakeData();
  // Answers to the client's negotiation go out at once; a failure shows as
  // end of input on the next read.
  Flush();
  return n;
}

std::string TelnetLine::Wire(std::string_view data) {
  codec_.Send(data);
  return codec_.TakeWire();
}

int TelnetLine::ChildLine() {
  if (master_ < 0 && !OpenRawPty(master_, slave_)) return -1;
  childWriting_ = true;
  return slave_;
}

void TelnetLine::ClosePty() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
  childWriting_ = false;
  toChild_.clear();
}

// The child's output, telnet-encoded, to the caller. False when the caller
// has gone.
bool TelnetLine::FromChild() {
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) {
    codec_.Send(std::string_view(buffer, static_cast<std::size_t>(n)));
    return Flush();
  }
  // EIO: every process has closed the slave side; nothing more will come.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) childWriting_ = false;
  return true;
}

bool TelnetLine::FromCaller() {
  char buffer[4096];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    peerGone_ = true;
    return false;
  }
  if (n > 0) {
    codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
    toChild_ += codec_.TakeData();
  }
  return Flush();
}

void TelnetLine::ToChild() {
  ssize_t n = ::write(master_, toChild_.data(), toChild_.size());
  if (n > 0) toChild_.erase(0, static_cast<std::size_t>(n));
}

bool TelnetLine::RelayChildLine(int timeoutMs) {
  if (peerGone_) return false;
  if (master_ < 0) return CallerLine::RelayChildLine(timeoutMs);
  // The child has its own copies by now; with ours closed, the master
  // reports the moment the last of them is.
  if (slave_ >= 0) {
    ::close(slave_);
    slave_ = -1;
  }
  // Once the child side is closed the master only reports that: leave it out.
  pollfd fds[2] = {{fd_, POLLIN, 0}, {childWriting_ ? master_ : -1, POLLIN, 0}};
  if (!toChild_.empty()) fds[1].events |= POLLOUT;
  if (poll(fds, 2, timeoutMs) <= 0) return true;
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !FromCaller()) return false;
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    if (!FromChild()) return false;
  }
  if ((fds[1].revents & POLLOUT) && !toChild_.empty()) ToChild();
  return true;
}

void TelnetLine::EndChildLine() {
  if (master_ < 0) return;
  if (slave_ >= 0) {
    ::close(slave_);
    slave_ = -1;
  }
  // The child's last words may still be on their way through the pty; a
  // child that left something behind holding the line is not waited for
  // long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (childWriting_ && !peerGone_ && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) break;
    if (!FromChild()) break;
  }
  ClosePty();
}

}  // namespace dialdex::platform
