#include "platform/terminal/caller_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/telnet_line.h"

namespace dialdex::platform {

bool CallerLine::RelayChildLine(int timeoutMs) {
  if (gone_) return false;
  if (child_.IsOpen()) return child_.Relay(InputFd(), timeoutMs, Side());
  // The child has the line itself: only watch it for a hang-up, asking for
  // no events so that the child's input stays unread.
  pollfd p{InputFd(), 0, 0};
  return !(poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)));
}

void CallerLine::EndChildLine() {
  if (!gone_) child_.Drain(Side());
  child_.Close();
}

std::optional<std::chrono::steady_clock::time_point> CallerLine::LastChildByte() const {
  if (!child_.IsOpen()) return std::nullopt;
  return child_.LastByte();
}

ssize_t StdioLine::Read(std::string& keys) {
  char buffer[256];
  ssize_t n = ::read(inFd_, buffer, sizeof buffer);
  if (n > 0) keys.append(buffer, static_cast<std::size_t>(n));
  return n;
}

ChildRelay::CallerSide StdioLine::Side() {
  return {[this](std::string& forChild) {
            char buffer[4096];
            ssize_t n = ::read(inFd_, buffer, sizeof buffer);
            if (n > 0) forChild.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) MarkGone();
            return !Gone();
          },
          [this](std::string_view fromChild) {
            // EIO, EPIPE, or taking nothing for the bound: the caller's line has gone.
            if (!Gone() && WriteToLine(outFd_, fromChild, StallBound()) != 0) MarkGone();
            return !Gone();
          }};
}

std::string StdioLine::TerminalType() const { return term_; }

namespace {

// A client that does not answer within this long is taken for one that
// has no terminal type to name (a raw connection, some BBS terminals).
constexpr std::chrono::milliseconds kTerminalTypeBound{2000};

// A descriptor number as the launcher writes it: digits only.
int SocketNamedBy(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  long fd = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || fd < 0 || fd > 65535) return -1;
  struct stat st {};
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
  return static_cast<int>(fd);
}

}  // namespace

std::unique_ptr<CallerLine> CallerLineFrom(const TerminalSettings& settings) {
  const int fd = SocketNamedBy(settings.lineFd);
  if (fd < 0) return std::make_unique<StdioLine>(0, 1, settings.term);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  auto line = std::make_unique<TelnetLine>(fd);
  if (CharsetFollowsTerminal(settings)) line->AskTerminal(kTerminalTypeBound);
  return line;
}

}  // namespace dialdex::platform
