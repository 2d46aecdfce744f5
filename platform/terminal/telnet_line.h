#pragma once
// The caller's socket as the line, with the door speaking telnet on it. A
// child program (the transfer driver) gets a pty of its own in raw mode; its
// bytes go through the same telnet layer both ways, so 0xFF in a binary
// stream arrives intact.
#include <string>
#include <string_view>

#include "platform/terminal/caller_line.h"
#include "platform/terminal/telnet_codec.h"

namespace dialdex::platform {

class TelnetLine : public CallerLine {
 public:
  explicit TelnetLine(int socketFd);  // sends the door's offers at once
  ~TelnetLine() override;             // the socket stays open: it is the host's
  TelnetLine(const TelnetLine&) = delete;
  TelnetLine& operator=(const TelnetLine&) = delete;

  int InputFd() const override { return fd_; }
  int OutputFd() const override { return fd_; }
  ssize_t Read(std::string& keys) override;
  std::string Wire(std::string_view data) override;

  int ChildLine() override;
  bool RelayChildLine(int timeoutMs) override;
  void EndChildLine() override;

 private:
  bool Flush();  // the codec's queue to the socket; false once the peer is gone
  bool FromChild();
  bool FromCaller();
  void ToChild();
  void ClosePty();

  int fd_;
  TelnetCodec codec_;
  bool peerGone_ = false;
  int master_ = -1;
  int slave_ = -1;
  bool childWriting_ = false;  // the pty still has a writer on its slave side
  std::string toChild_;
};

}  // namespace dialdex::platform
