#pragma once
// An exclusive flock that gives up. flock has no time-out of its own, so the
// wait blocks in the kernel (taking the lock the moment it is let go) and a
// timer's signal wakes it now and then to look at the clock.
#include <chrono>
#include <functional>

namespace dialdex::platform {

// 0 once fd holds the lock, ETIMEDOUT when patience ran out first, else the
// errno of flock. notice is called once, when the wait has lasted noticeAfter.
[[nodiscard]] int LockExclusiveWithin(int fd, std::chrono::milliseconds patience,
                                      std::chrono::milliseconds noticeAfter, const std::function<void()>& notice);

}  // namespace dialdex::platform
