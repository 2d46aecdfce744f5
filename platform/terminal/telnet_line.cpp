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
// A pty for the child, raw (no echo, no line ends changed, no signal keys):
// the caller's program and the child talk through it as if the child had
// the socket. The master does not block the relay.
bool TelnetLine::Pty::Open() {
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

void TelnetLine::Pty::CloseSlave() {
  if (slave >= 0) ::close(slave);
  slave = -1;
}

void TelnetLine::Pty::Close() {
  CloseSlave();
  if (master >= 0) ::close(master);
  master = -1;
}

TelnetLine::TelnetLine(int socketFd) : fd_(socketFd) { Flush(); }

TelnetLine::~TelnetLine() { ClosePtys(); }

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

void TelnetLine::AskTerminal(std::chrono::milliseconds bound) {
  codec_.AskTerminal();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (Flush() && !codec_.TerminalQuery().Settled()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      peerGone_ = true;  // the next read reports the hang-up
      break;
    }
    codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

std::string TelnetLine::Wire(std::string_view data) {
  codec_.Send(data);
  return codec_.TakeWire();
}

bool TelnetLine::OpenPtys() {
  if (output_.master >= 0) return true;
  if (!input_.Open() || !output_.Open()) {
    ClosePtys();
    return false;
  }
  childWriting_ = true;
  return true;
}

int TelnetLine::ChildLine() { return OpenPtys() ? input_.slave : -1; }

int TelnetLine::ChildOutput() { return OpenPtys() ? output_.slave : -1; }

void TelnetLine::ClosePtys() {
  input_.Close();
  output_.Close();
  childWriting_ = false;
  toChild_.clear();
}

// The child's output, telnet-encoded, to the caller. False when the caller
// has gone.
bool TelnetLine::FromChild() {
  char buffer[4096];
  ssize_t n = ::read(output_.master, buffer, sizeof buffer);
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
  ssize_t n = ::write(input_.master, toChild_.data(), toChild_.size());
  if (n > 0) toChild_.erase(0, static_cast<std::size_t>(n));
  // The child has gone: what it did not read is nobody's.
  else if (n < 0 && errno != EAGAIN && errno != EINTR) toChild_.clear();
}

bool TelnetLine::RelayChildLine(int timeoutMs) {
  if (peerGone_) return false;
  if (output_.master < 0) return CallerLine::RelayChildLine(timeoutMs);
  // The child has its own copies by now; with ours closed, the output
  // master reports the moment the last of them is.
  input_.CloseSlave();
  output_.CloseSlave();
  // Once the child side is closed a master only reports that: leave it out.
  pollfd fds[3] = {{fd_, POLLIN, 0},
                   {childWriting_ ? output_.master : -1, POLLIN, 0},
                   {toChild_.empty() ? -1 : input_.master, POLLOUT, 0}};
  if (poll(fds, 3, timeoutMs) <= 0) return true;
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !FromCaller()) return false;
  if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !FromChild()) return false;
  if (fds[2].revents & (POLLHUP | POLLERR)) toChild_.clear();  // nobody left to read it
  else if (fds[2].revents & POLLOUT) ToChild();
  return true;
}

void TelnetLine::EndChildLine() {
  if (output_.master < 0) return;
  input_.CloseSlave();
  output_.CloseSlave();
  // The child's last words may still be on their way through the pty; a
  // child that left something behind holding the line is not waited for
  // long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (childWriting_ && !peerGone_ && std::chrono::steady_clock::now() < deadline) {
    pollfd p{output_.master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) break;
    if (!FromChild()) break;
  }
  ClosePtys();
}

}  // namespace dialdex::platform
