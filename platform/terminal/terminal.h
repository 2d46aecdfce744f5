#pragma once
// The caller's terminal on its line (stdin/stdout, or a telnet socket): raw
// mode (only when the input is a terminal, restored on every way out),
// decoded keys, and the ANSI renderer. End of input (EOF, EIO, a reset,
// SIGHUP) ends the program through Halt(1).
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/pc/child_program.h"
#include "platform/terminal/caller_line.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/crt.h"
#include "platform/terminal/key_source.h"

namespace dialdex::platform {

class Terminal : public KeySource, public OutputSink, public TerminalHandOver {
 public:
  Terminal(int inFd = 0, int outFd = 1);
  explicit Terminal(std::unique_ptr<CallerLine> line);
  ~Terminal() override;  // restores the terminal mode
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::optional<std::uint8_t> NextByte(int timeoutMs) override;
  // Present writes at once. PresentBeforeKeyWait holds the picture back while
  // the line is still sending (bytes queued on the output descriptor) until
  // the queue drains or a short bound passes, and sends it during the key
  // wait: quickly typed keys then go out as one difference.
  void Present(const ScreenState& state) override;
  void PresentBeforeKeyWait(const ScreenState& state) override;
  void Invalidate() override;

  // Around a child program: the terminal back in the mode it was found in and
  // the system's default signal handling; Resume takes it back.
  void Suspend() override;
  void Resume() override;
  int ChildLine() override;
  int ChildOutput() override;
  // While a child has the line: false once the caller has hung up (the line
  // dropped, SIGHUP) or the door was told to end (SIGTERM).
  bool RelayChildLine(int timeoutMs) override;

  Charset charset() const;
  // Bytes written to the terminal so far (for benchmarks and tests).
  std::uint64_t BytesSent() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialdex::platform
