/*
 * Turns a tick count into a pause by the wait method and sleeps through a replaceable function,
 * after running beforeWait.
 */
#include "host/retry_wait.h"

#include <thread>

namespace dialdex::host {

std::chrono::nanoseconds RetryPause(std::uint8_t waitMethod, int ticks) {
  using namespace std::chrono;
  if (ticks <= 0) return nanoseconds{0};
  switch (waitMethod) {
    case 0:
    case 2: return kTimerTick * ticks;
    // Whole-number division: 9 ticks give 45 + 4 = 49 hundredths, or 490 ms.
    case 1: return duration_cast<nanoseconds>(milliseconds{10} * (ticks * 5 + ticks / 2));
    default: return nanoseconds{0};
  }
}

RetryWait::RetryWait(Sleep sleep) : sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); };
}

void RetryWait::WaitTicks(int n) {
  if (beforeWait) beforeWait();
  const std::chrono::nanoseconds pause = RetryPause(waitMethod, n);
  if (pause.count() > 0) sleep_(pause);
}

}  // namespace dialdex::host
