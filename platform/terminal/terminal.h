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
#include "platform/terminal/terminal_caps.h"

namespace dialdex::platform {

class Terminal : public KeySource, public OutputSink, public TerminalHandOver {
 public:
  // The settings as the program's main read them (none: CP437, the terminal
  // asked, no line speed given).
  Terminal(int inFd = 0, int outFd = 1, const TerminalSettings& settings = {});
  explicit Terminal(std::unique_ptr<CallerLine> line, const TerminalSettings& settings = {});
  ~Terminal() override;  // restores the terminal mode
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::optional<std::uint8_t> NextByte(int timeoutMs) override;
  // Present writes at once. PresentBeforeKeyWait holds the picture back while
  // the line cannot yet have sent the last one (see LinePace), however long
  // that is, and sends the latest during the key wait, a long one in parts
  // on a slow line: quickly typed keys then go out as one difference. Keys
  // are read all the while.
  void Present(const ScreenState& state) override;
  void PresentBeforeKeyWait(const ScreenState& state) override;
  void Invalidate() override;
  // Runs `task` during a key wait once `afterMs` have passed and the line
  // has taken the picture; at the latest when the terminal is handed over
  // or closed.
  void Later(std::function<void()> task, int afterMs) override;

  // The line's speed in bits a second as the host gives it (0: not known).
  // DIALDEX_LINE_BPS gives it too.
  void SetLineSpeed(long bitsPerSecond);
  // What the terminal said it understands, if it answered (at start-up it
  // is asked, unless DIALDEX_TERMINAL_PROBE is "off", which also keeps the
  // door from asking where its cursor is to pace the pictures).
  TerminalCaps Caps() const;

  // Around a child program: the terminal back in the mode it was found in and
  // the system's default signal handling; Resume takes it back.
  void Suspend() override;
  void Resume() override;
  int ChildLine() override;
  int ChildOutput() override;
  // While a child has the line: false once the caller has hung up (the line
  // dropped, SIGHUP) or the door was told to end (SIGTERM).
  bool RelayChildLine(int timeoutMs) override;
  std::optional<std::chrono::steady_clock::time_point> LastChildByte() const override;
  bool EightBitClean() const override;
  bool Utf8Terminal() const override { return charset() == Charset::kUtf8; }

  Charset charset() const;
  // Bytes written to the terminal so far (for benchmarks and tests).
  std::uint64_t BytesSent() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialdex::platform
