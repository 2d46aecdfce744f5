#include "host/retry_wait.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <vector>

using namespace dialdex::host;
using namespace std::chrono;

namespace {

TEST(RetryWait, EachWaitMethodPausesByItsOwnClock) {
  const struct {
    std::uint8_t method;
    int ticks;
    nanoseconds pause;
  } cases[] = {
      {0, 9, kTimerTick * 9},          // BIOS time of day: whole ticks
      {2, 9, kTimerTick * 9},          // BIOS tick count: the same ticks
      {1, 9, milliseconds{490}},       // DOS clock: 9 * 5 + 9 / 2 = 49 hundredths
      {1, 1, milliseconds{50}},        // 5 + 0 hundredths
      {3, 9, nanoseconds{0}},          // no clock: retries follow each other at once
      {255, 9, nanoseconds{0}},
      {0, 0, nanoseconds{0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << int(c.method) << ", " << c.ticks << " ticks");
    std::vector<nanoseconds> slept;
    int flushed = 0;
    RetryWait wait([&](nanoseconds d) { slept.push_back(d); });
    wait.beforeWait = [&] { ++flushed; };
    wait.waitMethod = c.method;
    wait.WaitTicks(c.ticks);
    EXPECT_EQ(flushed, 1);  // the picture goes out before any pause, even none
    if (c.pause.count() == 0) {
      EXPECT_TRUE(slept.empty());
    } else {
      ASSERT_EQ(slept.size(), 1u);
      EXPECT_EQ(slept[0], c.pause);
    }
  }
  const double nineTicksMs = duration<double, std::milli>(kTimerTick * 9).count();
  EXPECT_NEAR(nineTicksMs, 494.3, 0.1);
}

// On the real clock: about half a second of wall time, almost no processor.
TEST(RetryWait, NineTickWaitSleepsInsteadOfSpinning) {
  for (int m : {0, 1, 2}) {
    const auto method = static_cast<std::uint8_t>(m);
    RetryWait wait;
    wait.waitMethod = method;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = steady_clock::now();
    wait.WaitTicks(9);
    const double wall = duration<double, std::milli>(steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    auto cpuMs = [](const rusage& u) {
      return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    EXPECT_GE(wall, 489.0) << "method " << int(method);
    EXPECT_LT(wall, 1000.0) << "method " << int(method);
    EXPECT_LT(cpuMs(after) - cpuMs(before), 20.0) << "method " << int(method);
  }
}

}  // namespace
