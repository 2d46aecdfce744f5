#pragma once
// How fast the caller's line takes bytes, and so whether what was written
// can have left yet: from the queue the kernel reports where it can (a
// socket, a serial line), with the rate learnt from how fast that queue
// drains, and otherwise from the speed the host gives and the bytes sent.
// A line whose pace is not known is never taken for a slow one.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace dialdex::platform {

class LinePace {
 public:
  using Clock = std::chrono::steady_clock;
  // `queued` reports the bytes still waiting on the line (QueuedOutputBytes).
  explicit LinePace(std::function<std::size_t()> queued) : queued_(std::move(queued)) {}

  // The line's speed as the host gives it; 0: not known (a local or telnet
  // line). A speed under 300 bps is taken as 300, one that no line has as
  // not known.
  void SetBitsPerSecond(long bps);
  std::optional<double> BytesPerSecond() const;

  void Sent(std::size_t bytes, Clock::time_point now);

  // How long until what was sent can have left: zero when it has. A queue
  // whose rate is not known yet (or is told in other units than bytes, as a
  // local socket's is) is looked at again after a short while.
  std::chrono::milliseconds BusyFor(Clock::time_point now);
  // How many bytes the line takes in one slice of time, to send a long
  // picture in parts; nothing: all at once (a fast or unknown line).
  std::optional<std::size_t> SliceBytes() const;

 private:
  void Observe(std::size_t queued, Clock::time_point now);

  std::function<std::size_t()> queued_;
  std::optional<double> hostRate_;     // bytes a second, from the host's speed
  std::optional<double> learntRate_;   // bytes a second, from the queue
  Clock::time_point drainedAt_{};      // when the bytes sent leave at the host's speed
  std::size_t lastQueued_ = 0;         // the queue as last seen, and since then:
  std::size_t sentSince_ = 0;          // the bytes written
  Clock::time_point lastLook_{};
};

}  // namespace dialdex::platform
