#pragma once
// Writes to the caller's line that cannot block for ever: a caller who stops
// reading (the connection still up, nothing taken) fills the line's buffer,
// and a plain blocking write would then hold the door, its exit steps and a
// transfer's quiet bound with it, until the machine restarts.
#include <sys/types.h>

#include <chrono>
#include <string_view>

namespace dialdex::platform {

// How long a line may take nothing before its caller counts as gone.
inline constexpr std::chrono::milliseconds kLineStallBound{60000};
// A bound that never runs out: the write waits for as long as the line
// takes nothing (a program of the user's own, whose user can end it).
inline constexpr std::chrono::milliseconds kNoStallBound = std::chrono::milliseconds::max();

// Waits until the line has room, at most until `deadline`, and writes what
// fits without blocking. The bytes taken (> 0), or -1 with errno: EINTR (a
// signal came first), ETIMEDOUT (no room before the deadline), or the
// write's own (EPIPE, EIO, ECONNRESET: the caller has gone). The descriptor's
// own flags are as they were afterwards: it may be shared with the host.
ssize_t WriteBefore(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline);

// Every byte, in as many writes as the line takes, each within `stallBound`
// of the last one that took something; a signal does not end it. 0, or the
// errno that did: ETIMEDOUT (the line took nothing for the bound), the
// write's own, or EIO for a write that took nothing without saying why.
int WriteToLine(int fd, std::string_view bytes, std::chrono::milliseconds stallBound);

// The same for one line written to again and again (every picture): what
// the descriptor is, is found once. A terminal or a pipe is written through
// a non-blocking description of its own, so the flags of the one shared with
// the host are never touched; where none can be had (another account's
// terminal, no /proc), it is written as WriteBefore does.
class LineWriter {
 public:
  explicit LineWriter(int fd);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  ssize_t WriteBefore(std::string_view bytes, std::chrono::steady_clock::time_point deadline);

 private:
  int fd_;
  int own_ = -1;  // the description of our own, non-blocking
  bool socket_ = false;
};

}  // namespace dialdex::platform
