#include "platform/pc/timed_lock.h"

#include <sys/file.h>
#include <sys/time.h>

#include <cerrno>
#include <csignal>

namespace dialdex::platform {
namespace {

// How often the blocked flock is woken to look at the clock. A repeating
// timer, not a single one: a signal that came just before flock was entered
// would otherwise leave it blocked for good.
constexpr suseconds_t kTickMicroseconds = 100000;

void Wake(int) {}

// SIGALRM interrupts system calls while it lives (no SA_RESTART), and the
// process's own handler and timer come back afterwards.
class WakeTimer {
 public:
  WakeTimer() {
    struct sigaction wake{};
    wake.sa_handler = Wake;
    sigemptyset(&wake.sa_mask);
    sigaction(SIGALRM, &wake, &oldAction_);
    const itimerval tick{{0, kTickMicroseconds}, {0, kTickMicroseconds}};
    setitimer(ITIMER_REAL, &tick, &oldTimer_);
  }
  ~WakeTimer() {
    setitimer(ITIMER_REAL, &oldTimer_, nullptr);
    sigaction(SIGALRM, &oldAction_, nullptr);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

 private:
  struct sigaction oldAction_ {};
  itimerval oldTimer_{};
};

}  // namespace

int LockExclusiveWithin(int fd, std::chrono::milliseconds patience, std::chrono::milliseconds noticeAfter,
                        const std::function<void()>& notice) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return errno;
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  WakeTimer timer;
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return 0;
    if (errno != EINTR) return errno;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!told && waited >= noticeAfter) {
      told = true;
      if (notice) notice();
    }
    if (waited >= patience) return ETIMEDOUT;
  }
}

}  // namespace dialdex::platform
