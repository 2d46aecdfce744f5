#pragma once
// The caller's socket as the line, with the door speaking telnet on it. A
// child program (the transfer driver) gets ptys of its own in raw mode (see
// ChildRelay); its bytes go through the same telnet layer both ways, so 0xFF
// in a binary stream arrives intact.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/terminal/caller_line.h"
#include "platform/terminal/child_relay.h"
#include "platform/terminal/telnet_codec.h"

namespace dialdex::platform {

class TelnetLine : public CallerLine {
 public:
  // Sends the door's offers at once. stallBound: see CallerLine.
  explicit TelnetLine(int socketFd, std::chrono::milliseconds stallBound = kLineStallBound);
  ~TelnetLine() override;             // the socket stays open: it is the host's
  TelnetLine(const TelnetLine&) = delete;
  TelnetLine& operator=(const TelnetLine&) = delete;

  int InputFd() const override { return fd_; }
  int OutputFd() const override { return fd_; }
  ssize_t Read(std::string& keys) override;
  std::string Wire(std::string_view data) override;
  std::string TerminalType() const override { return codec_.TerminalQuery().Type(); }

  // Asks the client for its terminal type and window size, and waits at
  // most bound for the type (or a refusal). Keys typed meanwhile are kept
  // for the next read.
  void AskTerminal(std::chrono::milliseconds bound);

  // Telnet BINARY both ways: every byte arrives as it was sent.
  bool EightBitClean() const override { return true; }

 private:
  bool Flush();  // the codec's queue to the socket; false once the peer is gone
  ChildRelay::CallerSide Side() override;

  int fd_;
  TelnetCodec codec_;
};

}  // namespace dialdex::platform
