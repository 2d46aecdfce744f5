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
  // The lambda reads queued through this at each call, so a test changes the kernel's queue just
  // by assigning to the field.
  LinePace pace{[this] { return queued; }};
  LinePace::Clock::time_point t0 = LinePace::Clock::now();
  std::size_t queued = 0;
  // Times are offsets from one fixed start, so no test sleeps and the expected milliseconds are
  // exact.
  LinePace::Clock::time_point At(int ms) const { return t0 + milliseconds(ms); }
};

TEST_F(PaceOnAClock, TheHostsSpeedSaysWhenTheBytesHaveLeft) {
  pace.SetBitsPerSecond(2400);
  // Ten bits go to a byte, so 2400 bps is 240 bytes a second.
  pace.Sent(240, At(0));  // a second's worth
  EXPECT_EQ(pace.BusyFor(At(0)), milliseconds(1000));
  EXPECT_EQ(pace.BusyFor(At(600)), milliseconds(400));
  EXPECT_EQ(pace.BusyFor(At(1000)), milliseconds(0));
  // The busy time counts from this send, not from 1000 when the line fell idle: 24 / 240 s is 100
  // ms.
  pace.Sent(24, At(5000));  // an idle line saved nothing up
  EXPECT_EQ(pace.BusyFor(At(5000)), milliseconds(100));
  // A quarter of 240 is 60 bytes, which the floor lifts to 64.
  EXPECT_EQ(pace.SliceBytes(), std::optional<std::size_t>(64)) << "a quarter second, or a row's worth at the least";
}

TEST_F(PaceOnAClock, SpeedsNoLineHasAreFloorsOrNotKnown) {
  struct Case {
    long bps;
    std::optional<double> bytesPerSecond;
  };
  // One pace object runs through the cases in order, so the last speed must also clear the 3360
  // known before it. 50 bps is lifted to the 30 bytes a second of 300 bps.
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

namespace {

// A pty whose speed nobody gave: the terminal's answers to "where is the
// cursor" pace it.
struct PacedByAnswers : PaceOnAClock {
  // Every test here starts with one question out since time 0 and no answer to it yet.
  void SetUp() override {
    pace.SetAnswersMayPace(true);
    pace.Sent(7, At(0));  // the questions at start-up
    ASSERT_TRUE(pace.ShouldAsk());
    pace.Asked(At(0));
  }
};

TEST_F(PacedByAnswers, AnAnswerSaysTheBytesHaveArrivedAndTeachesTheRate) {
  pace.Sent(1000, At(1));  // the first picture, before the first answer
  EXPECT_EQ(pace.BusyFor(At(1)), milliseconds(0)) << "nothing is held before the terminal has answered";
  EXPECT_FALSE(pace.ShouldAsk()) << "one question at a time";
  pace.Answered(At(40));
  EXPECT_TRUE(pace.PacedByAnswers());
  ASSERT_TRUE(pace.ShouldAsk()) << "the picture went out after the question";
  pace.Asked(At(41));
  // The wait counts from the answer at 40, as the picture was sent before it: 1000 / 240 s is 4167
  // ms, plus 3000 of grace, less the 1 ms gone by.
  EXPECT_EQ(pace.BusyFor(At(41)), milliseconds(4167 + 3000 - 1)) << "2400 bps guessed, and the grace";
  EXPECT_EQ(pace.SliceBytes(), std::nullopt) << "no rate yet: a picture goes whole";
  pace.Answered(At(4207));  // 1000 bytes since the first answer
  EXPECT_EQ(pace.BusyFor(At(4207)), milliseconds(0));
  ASSERT_TRUE(pace.BytesPerSecond());
  // 1000 bytes in the 4167 ms from 40 to 4207 give 240; counted from the send at 1 they would give
  // 237.8 and miss the tolerance.
  EXPECT_NEAR(*pace.BytesPerSecond(), 240.0, 0.5);
  EXPECT_EQ(pace.SliceBytes(), std::optional<std::size_t>(64));

  pace.Sent(64, At(5000));
  pace.Asked(At(5000));
  EXPECT_EQ(pace.BusyFor(At(5000)), milliseconds(534 + 3000)) << "twice the time at the rate learnt, and the grace";
  pace.Answered(At(5100));  // sooner than the rate says: a faster line
  // 64 bytes in 100 ms make 640, counted from the send at 5000 and not from the previous answer at
  // 4207.
  EXPECT_NEAR(*pace.BytesPerSecond(), 640.0, 0.5);
  pace.Sent(10, At(6000));
  pace.Asked(At(6000));
  // Taken at face value, 10 bytes in 3 s would drop the rate to about 3 bytes a second.
  pace.Answered(At(9000));  // too little before it to say anything of the line
  EXPECT_NEAR(*pace.BytesPerSecond(), 640.0, 0.5);
}

TEST_F(PacedByAnswers, AQuestionNotAnsweredIsGivenUpOnAndALateAnswerStillCounts) {
  pace.Answered(At(20));
  pace.Sent(240, At(100));
  pace.Asked(At(100));
  // 240 bytes at the guessed 240 a second take 1000 ms, and the grace adds 3000.
  EXPECT_EQ(pace.BusyFor(At(100)), milliseconds(4000));
  EXPECT_EQ(pace.BusyFor(At(4100)), milliseconds(0)) << "given up on: the pictures go as if nobody could tell";
  pace.Sent(2000, At(4200));
  EXPECT_FALSE(pace.ShouldAsk()) << "not asked again while the question is out";
  EXPECT_EQ(pace.BusyFor(At(60000)), milliseconds(0));
  EXPECT_EQ(pace.AnswerDueIn(At(60000)), milliseconds(0));

  pace.Answered(At(61000));  // it came after all
  // The late answer clears the old question, and the 2000 bytes sent at 4200 call for a new one,
  // so holding back starts again.
  EXPECT_TRUE(pace.ShouldAsk()) << "what went out after the question";
  pace.Asked(At(61000));
  EXPECT_GT(pace.BusyFor(At(61000)), milliseconds(0));
}

TEST_F(PacedByAnswers, ATerminalThatNeverAnsweredIsNeverHeldNorAskedAgain) {
  // The start-up question stays out throughout, well past its grace, which rules out a second one.
  for (int ms = 10; ms < 20000; ms += 1000) {
    pace.Sent(1000, At(ms));
    EXPECT_EQ(pace.BusyFor(At(ms)), milliseconds(0));
    EXPECT_FALSE(pace.ShouldAsk());
  }
  EXPECT_FALSE(pace.PacedByAnswers());
}

TEST_F(PacedByAnswers, TheHostsSpeedComesFirstAndASocketIsNeverAsked) {
  pace.Answered(At(20));
  pace.SetBitsPerSecond(2400);
  pace.Sent(240, At(100));
  EXPECT_FALSE(pace.ShouldAsk());
  EXPECT_FALSE(pace.PacedByAnswers());
  // Only the 240 bytes at the given speed count; the 3000 ms grace belongs to waiting for answers.
  EXPECT_EQ(pace.BusyFor(At(100)), milliseconds(1000));

  LinePace socket{[] { return std::size_t{0}; }};
  socket.Sent(100, At(0));
  EXPECT_FALSE(socket.ShouldAsk()) << "answers pace only where the terminal says they may";
}

}  // namespace
