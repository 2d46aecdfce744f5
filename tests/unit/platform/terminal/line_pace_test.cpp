// The line's pace on a clock the test sets: the host's speed and the bytes
// sent, the kernel's queue, and the rate learnt from how fast it drains.
#include "platform/terminal/line_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace dialdex::platform;
using std::chrono::milliseconds;

namespace {

struct PaceOnAClock : ::testing::Test {
  // The lambda reads `queued` anew on each call, so a test changes the kernel's queue just by
  // assigning to it.
  LinePace pace{[this] { return queued; }};
  LinePace::Clock::time_point t0 = LinePace::Clock::now();
  std::size_t queued = 0;
  LinePace::Clock::time_point At(int ms) const { return t0 + milliseconds(ms); }
};

TEST_F(PaceOnAClock, TheHostsSpeedSaysWhenTheBytesHaveLeft) {
  pace.SetBitsPerSecond(2400);
  pace.Sent(240, At(0));  // a second's worth
  // A byte costs ten bits on the line: 2400 bits a second carry 240 bytes, so 240 bytes keep it
  // busy for 1000 ms, of which 400 are left after 600.
  EXPECT_EQ(pace.BusyFor(At(0)), milliseconds(1000));
  EXPECT_EQ(pace.BusyFor(At(600)), milliseconds(400));
  EXPECT_EQ(pace.BusyFor(At(1000)), milliseconds(0));
  pace.Sent(24, At(5000));  // an idle line saved nothing up
  // The 24 bytes count from 5000 ms, when they were sent, and take 24 / 240 s.
  EXPECT_EQ(pace.BusyFor(At(5000)), milliseconds(100));
  // A quarter second at 240 bytes is 60, which the lower limit raises to 64.
  EXPECT_EQ(pace.SliceBytes(), std::optional<std::size_t>(64)) << "a quarter second, or a row's worth at the least";
}

TEST_F(PaceOnAClock, SpeedsNoLineHasAreFloorsOrNotKnown) {
  struct Case {
    long bps;
    std::optional<double> bytesPerSecond;
  };
  // 50 bits a second is lifted to 300, hence 30 bytes; zero, negative and absurdly high speeds
  // leave the rate unknown.
  for (const Case& c : {Case{0, std::nullopt}, Case{-5, std::nullopt}, Case{50, 30.0}, Case{300, 30.0},
                        Case{33600, 3360.0}, Case{1'000'000'000, std::nullopt}}) {
    pace.SetBitsPerSecond(c.bps);
    EXPECT_EQ(pace.BytesPerSecond(), c.bytesPerSecond) << c.bps;
  }
  pace.SetBitsPerSecond(0);
  pace.Sent(100000, At(0));
  EXPECT_EQ(pace.BusyFor(At(0)), milliseconds(0)) << "an unknown line is never held back";
  EXPECT_EQ(pace.SliceBytes(), std::nullopt);
}

TEST_F(PaceOnAClock, TheQueueHoldsAndItsDrainTeachesTheRate) {
  queued = 1000;
  pace.Sent(1000, At(0));
  EXPECT_EQ(pace.BusyFor(At(0)), milliseconds(10)) << "no rate yet: looked at again soon";
  queued = 760;
  // The queue fell from 1000 to 760 in one second, and 760 / 240 s is 3166.7 ms, rounded up.
  EXPECT_EQ(pace.BusyFor(At(1000)), milliseconds(3167)) << "240 bytes a second: 760 take 3.17 s";
  EXPECT_EQ(pace.SliceBytes(), std::optional<std::size_t>(64));
  queued = 0;
  EXPECT_EQ(pace.BusyFor(At(4200)), milliseconds(0));
}

}  // namespace
