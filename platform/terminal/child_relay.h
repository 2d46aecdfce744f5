#pragma once
// A child program's own line (the transfer driver's): two ptys in raw mode
// (no echo, no line ends changed, no signal keys), one it reads and one it
// writes, whose bytes the program relays between them and the caller's line.
//
// Two ptys, not one: a driver that flushes its terminal as it ends (lrzsz
// does, right after its last "OO") would otherwise take its own last bytes
// back before they have been read.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dialdex::platform {

class ChildRelay {
 public:
  ChildRelay() = default;
  ~ChildRelay() { Close(); }
  ChildRelay(const ChildRelay&) = delete;
  ChildRelay& operator=(const ChildRelay&) = delete;

  // Opens both ptys (once; true while they are open).
  bool Open();
  bool IsOpen() const { return output_.master >= 0; }
  int ChildInput() const { return input_.slave; }    // the child's stdin
  int ChildOutput() const { return output_.slave; }  // its stdout and stderr

  // The caller's side of the relay. FromCaller reads the caller's line once
  // and appends what is for the child; ToCaller sends the child's bytes on.
  // Each answers false once the caller has gone.
  struct CallerSide {
    std::function<bool(std::string& forChild)> fromCaller;
    std::function<bool(std::string_view fromChild)> toCaller;
  };

  // Waits at most timeoutMs for the caller's line (callerFd), the child's
  // output or room for its input, and passes on what came. False once the
  // caller has gone. While kToChildBound bytes wait for a child that is not
  // reading, the caller's line is not read: its own buffers fill and hold
  // the caller back, and a hang-up shows once the child has made room.
  bool Relay(int callerFd, int timeoutMs, const CallerSide& caller);
  // The child is done: what it still wrote goes to the caller (a child that
  // left something behind holding the line is not waited for long), and the
  // ptys are closed.
  void Drain(const CallerSide& caller);
  void Close();

  // When a byte last passed between the child and the caller, either way
  // (the time of Open before any has).
  std::chrono::steady_clock::time_point LastByte() const { return lastByte_; }

 private:
  struct Pty {
    int master = -1;
    int slave = -1;
    bool Open();
    void CloseSlave();
    void Close();
  };

  static constexpr std::size_t kToChildBound = 64 * 1024;

  bool FromChild(const CallerSide& caller);
  void ToChild();

  Pty input_;   // the caller's bytes to the child
  Pty output_;  // the child's bytes to the caller
  bool childWriting_ = false;  // the output pty still has a writer
  std::string toChild_;
  std::chrono::steady_clock::time_point lastByte_{};
};

}  // namespace dialdex::platform
