// The flock that gives up: held at once when free, given up on after its
// patience with one notice on the way, and the process's timer and SIGALRM
// handler left as they were.
#include "platform/pc/timed_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "support/temp_dir.h"

using namespace dialdex;
using namespace std::chrono_literals;

namespace {

struct TimedLock : ::testing::Test {
  int Open() const { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }
  test_support::TempDir dir{"lock"};
  std::string path = dir / "LAUNCH.LCK";
};

TEST_F(TimedLock, FreeLockIsTakenWithoutANotice) {
  const int fd = Open();
  int notices = 0;
  EXPECT_EQ(platform::LockExclusiveWithin(fd, 1s, 0ms, [&] { ++notices; }), 0);
  EXPECT_EQ(notices, 0);
  ::close(fd);
}

TEST_F(TimedLock, HeldLockIsGivenUpOnAfterItsPatience) {
  const int holder = Open();
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const int fd = Open();
  int notices = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::LockExclusiveWithin(fd, 400ms, 100ms, [&] { ++notices; }), ETIMEDOUT);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 400ms);
  EXPECT_LT(waited, 2s);
  EXPECT_EQ(notices, 1);
  // Nothing of the wait is left behind.
  itimerval timer{};
  ASSERT_EQ(::getitimer(ITIMER_REAL, &timer), 0);
  EXPECT_EQ(timer.it_interval.tv_usec + timer.it_value.tv_usec + timer.it_value.tv_sec, 0);
  struct sigaction action {};
  ASSERT_EQ(::sigaction(SIGALRM, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  ::close(fd);
  ::close(holder);
}

}  // namespace
