#pragma once
// The connection to the caller under the terminal: where keys come from and
// screens go. Stdin/stdout as they are by default; a telnet socket when the
// host hands one over.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/child_relay.h"
#include "platform/terminal/terminal_settings.h"
#include "platform/terminal/line_write.h"

namespace dialdex::platform {

class CallerLine {
 public:
  // stallBound: how long a write may find the line taking nothing before the
  // caller counts as gone (one who stopped reading would hold the door).
  explicit CallerLine(std::chrono::milliseconds stallBound = kLineStallBound) : stallBound_(stallBound) {}
  virtual ~CallerLine() = default;
  std::chrono::milliseconds StallBound() const { return stallBound_; }
  virtual int InputFd() const = 0;   // to wait on for keys
  virtual int OutputFd() const = 0;  // where Wire()'s bytes are written

  // One read from the line, with read(2)'s result (> 0 bytes came, 0 end of
  // input, < 0 with errno set). The caller's keys among them go to keys;
  // there may be none.
  virtual ssize_t Read(std::string& keys) = 0;
  // The bytes that carry data to the caller on this line.
  virtual std::string Wire(std::string_view data) = 0;
  // The terminal type the caller's program announced; empty when unknown.
  virtual std::string TerminalType() const { return {}; }

  // A child program gets ptys of its own (see ChildRelay), relayed through
  // the line's Side(). Its stdin and its stdout and stderr (see
  // TerminalHandOver), or -1 when they cannot be opened: the child then
  // shares the program's stdio.
  int ChildLine() { return child_.Open() ? child_.ChildInput() : -1; }
  int ChildOutput() { return child_.Open() ? child_.ChildOutput() : -1; }
  // Passes bytes between the child's line and the caller for at most
  // timeoutMs (with no line of its own, only watches the line); false once
  // the caller has gone.
  bool RelayChildLine(int timeoutMs);
  // The child is done: what it still wrote goes to the caller, and its line
  // is closed.
  void EndChildLine();
  // While the child has a line of its own: when a byte last passed between
  // it and the caller.
  std::optional<std::chrono::steady_clock::time_point> LastChildByte() const;
  // Whether every byte reaches the caller as it was sent (no host or server
  // between that may take control bytes for its own or change line ends).
  virtual bool EightBitClean() const { return false; }

 protected:
  // Once the caller has gone (a hang-up, a failed write), every later
  // relay answers false at once.
  bool Gone() const { return gone_; }
  void MarkGone() { gone_ = true; }

 private:
  // How the child's bytes reach the caller on this line and the caller's
  // reach the child.
  virtual ChildRelay::CallerSide Side() = 0;

  std::chrono::milliseconds stallBound_;
  bool gone_ = false;
  ChildRelay child_;
};

// A child's ptys are relayed to stdin and stdout as they are: the program
// keeps its line in raw mode and sees every byte, so it knows when the child
// has stopped moving data, and a hang-up on the line reaches it at once.
class StdioLine : public CallerLine {
 public:
  StdioLine(int inFd, int outFd, std::string term = {},
            std::chrono::milliseconds stallBound = kLineStallBound)
      : CallerLine(stallBound), inFd_(inFd), outFd_(outFd), term_(std::move(term)) {}
  int InputFd() const override { return inFd_; }
  int OutputFd() const override { return outFd_; }
  ssize_t Read(std::string& keys) override;
  std::string Wire(std::string_view data) override { return std::string(data); }
  // TERM, as a telnet server on the pty sets it from the client's answer.
  std::string TerminalType() const override;

 private:
  ChildRelay::CallerSide Side() override;

  int inFd_;
  int outFd_;
  std::string term_;
};

// The descriptor a launcher names in DIALDEX_LINE_FD when it is an open
// socket (a telnet line; no child inherits it), else stdin/stdout. On a
// telnet line whose charset follows the caller's terminal, the client is
// asked for its type first.
std::unique_ptr<CallerLine> CallerLineFrom(const TerminalSettings& settings);

}  // namespace dialdex::platform
