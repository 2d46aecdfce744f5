/*
 * Moves bytes between the caller's socket and the telnet codec. Input goes through Receive and
 * comes out as plain data, which may be nothing when only protocol arrived. Data going out and the
 * codec's own answers share one queue, which Flush writes to the socket and Wire hands to its
 * caller to write. A dead peer is recorded with MarkGone, after which Read reports end of input.
 */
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

TelnetLine::TelnetLine(int socketFd, std::chrono::milliseconds stallBound) : CallerLine(stallBound), fd_(socketFd) {
  Flush();
}

TelnetLine::~TelnetLine() = default;

bool TelnetLine::Flush() {
  // Taken before the check, so bytes made for a peer that has gone are dropped and don't pile up.
  const std::string wire = codec_.TakeWire();
  // Reset, closed, or taking nothing for the bound: the peer has gone.
  if (!Gone() && WriteToLine(fd_, wire, StallBound()) != 0) MarkGone();
  return !Gone();
}

ssize_t TelnetLine::Read(std::string& keys) {
  if (Gone()) return 0;
  char buffer[512];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n <= 0) return n;
  codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
  keys += codec_.TakeData();
  // Answers to the client's negotiation go out at once; a failure shows as
  // end of input on the next read.
  Flush();
  // The raw count, not the number of keys: a read holding only negotiation adds no keys yet must
  // not look like end of input.
  return n;
}

void TelnetLine::AskTerminal(std::chrono::milliseconds bound) {
  codec_.AskTerminal();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Flush sends what the last Receive queued, such as the SEND that answers WILL TERMINAL-TYPE;
  // without it the client would not name its type.
  while (Flush() && !codec_.TerminalQuery().Settled()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The deadline is fixed, so steady typing can't prolong the wait, and poll never gets a
    // negative timeout, which would mean for ever.
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      MarkGone();  // the next read reports the hang-up
      break;
    }
    codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

std::string TelnetLine::Wire(std::string_view data) {
  codec_.Send(data);
  return codec_.TakeWire();
}

// Both functions hold this line's pointer, so they must not outlive it.
ChildRelay::CallerSide TelnetLine::Side() {
  return {[this](std::string& forChild) {
            char buffer[4096];
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
              MarkGone();
              return false;
            }
            if (n > 0) {
              codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
              forChild += codec_.TakeData();
            }
            return Flush();
          },
          [this](std::string_view fromChild) {
            codec_.Send(fromChild);
            return Flush();
          }};
}

}  // namespace dialdex::platform
