#pragma once
// Child programs: run by DOS path with a command tail, directly (no shell).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialdex::platform {

// What a child gets as PATH when the program has none.
inline constexpr const char* kChildDefaultPath = "/usr/local/bin:/usr/bin:/bin";

// The caller's terminal around a child: handed over in the mode the program
// found it in, and taken back afterwards.
class TerminalHandOver {
 public:
  virtual ~TerminalHandOver() = default;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The descriptor the child gets as stdin, stdout and stderr (a pty whose
  // bytes the door relays to the caller), or -1: the program's own.
  virtual int ChildLine() { return -1; }
  // When the child is to write elsewhere than it reads: its stdout and
  // stderr; -1 for ChildLine() again.
  virtual int ChildOutput() { return -1; }
  // Called again and again while the child runs: waits at most timeoutMs and
  // passes what came between ChildLine() and the caller. False once the
  // caller has hung up.
  virtual bool RelayChildLine(int timeoutMs);
  // While the child runs on ChildLine(): when a byte last passed between it
  // and the caller; nothing when that cannot be seen.
  virtual std::optional<std::chrono::steady_clock::time_point> LastChildByte() const { return std::nullopt; }
  // Every byte reaches the caller as it was sent (the program's own telnet
  // on the caller's socket); false for a pty or pipes, whose other side may
  // take control bytes for its own or change line ends.
  virtual bool EightBitClean() const { return false; }
  // The caller's terminal is sent UTF-8, not the bytes of code page 437.
  virtual bool Utf8Terminal() const { return false; }
};

// How a child's run came to an end.
enum class ChildEnd {
  kExited,     // by itself (or it could not be started)
  kHangUp,     // the caller hung up, or the door was told to end
  kTimeLimit,  // the caller's time ran out
  kStalled,    // no byte passed between the child and the caller for too long
};

struct ChildOutcome {
  int status = -1;  // exit status, 128 + signal, or -1 (not started)
  ChildEnd end = ChildEnd::kExited;
};

// The path is cut to 79 characters and the tail to 126; the tail is split at
// blanks into arguments. The child's environment holds only PATH, as
// kChildDefaultPath. Waits for the child. While it runs the terminal is in
// the mode the program found it in (when a hand-over is given). Returns the
// child's exit status, or -1 when it could not be started.
int RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal);

// The same with the caller's line watched and an optional deadline. The child
// runs in a process group of its own; on a hang-up or at the deadline that
// whole group is ended (SIGHUP, then SIGTERM, then SIGKILL, kChildEndGrace
// apart) before this returns. Children killed by a signal or ended go to the
// sysop log; an exit status (or a child not started) is the caller's to log.
// With workDir (an open directory) the child starts there; its program is
// still found from the door's own directory. With quietBound, a child on a
// line whose bytes the hand-over sees (LastChildByte) is ended the same way
// once that long has passed since the last of them.
inline constexpr std::chrono::milliseconds kChildEndGrace{1500};
ChildOutcome RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal,
                             std::optional<std::chrono::steady_clock::time_point> deadline, int workDir = -1,
                             std::optional<std::chrono::milliseconds> quietBound = std::nullopt);

// The same, with the child's whole environment as NAME=value entries, built
// for it by the program (nothing the program inherited reaches it
// otherwise); kChildDefaultPath as PATH when they name none.
ChildOutcome RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal,
                             std::optional<std::chrono::steady_clock::time_point> deadline, int workDir,
                             std::optional<std::chrono::milliseconds> quietBound,
                             const std::vector<std::string>& environment);

}  // namespace dialdex::platform
