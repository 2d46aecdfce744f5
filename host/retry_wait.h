#pragma once
// The one wait of the host layer: the pause between two tries of a lock or a
// transfer that another node holds. The host's wait method picks the clock
// the pause is measured in; the pause itself is a sleep, so the processor
// goes to the other nodes meanwhile.
#include <chrono>
#include <cstdint>
#include <functional>

namespace dialdex::host {

// A timer tick of the PC clock the host's settings count in (65536 pulses of
// 1193180 Hz, about 54.9 ms).
inline constexpr std::chrono::nanoseconds kTimerTick{54'925'494};

// How long WaitTicks(n) pauses under a wait method: 0 and 2 count timer
// ticks, 1 counts the DOS clock's hundredths (n * 5 + n / 2 of them); any
// other method does not wait, so retries follow each other at once.
std::chrono::nanoseconds RetryPause(std::uint8_t waitMethod, int ticks);

class RetryWait {
 public:
  using Sleep = std::function<void(std::chrono::nanoseconds)>;
  // Tests pass their own sleep to see the pauses without taking them.
  explicit RetryWait(Sleep sleep = {});

  // Runs beforeWait (the console sends its picture, so a long retry does not
  // freeze it), then pauses for RetryPause(waitMethod, n).
  void WaitTicks(int n);

  std::uint8_t waitMethod = 0;  // from the host's configuration at each opening
  std::function<void()> beforeWait;

 private:
  Sleep sleep_;
};

}  // namespace dialdex::host
