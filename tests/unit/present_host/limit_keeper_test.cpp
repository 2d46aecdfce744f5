// The host side's limits at a key wait, on a clock the test moves: keys that
// arrive at given times, the screen as each flush hands it on.
#include "present_host/present_host_settings.h"
#include "present_host/limit_keeper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/halt.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "support/program_settings.h"

namespace dialdex::present_host {
namespace {

using platform::HaltSignal;

// A caller's line on a pretend clock: a wait moves the clock on to the next
// key or to the end of the wait. A wait for ever with no key left is a hang-up.
class TimedKeys : public platform::KeySource {
 public:
  std::int64_t now = 0;
  void At(std::int64_t when, std::string_view bytes) {
    for (char c : bytes) keys_.emplace_back(when, static_cast<std::uint8_t>(c));
  }
  std::optional<std::uint8_t> NextByte(int timeoutMs) override {
    if (!keys_.empty() && keys_.front().first <= now) return Take();
    if (timeoutMs == 0) return std::nullopt;
    if (keys_.empty()) {
      if (timeoutMs < 0) platform::Halt(1);
      now += timeoutMs;
      return std::nullopt;
    }
    if (timeoutMs >= 0 && keys_.front().first > now + timeoutMs) {
      now += timeoutMs;
      return std::nullopt;
    }
    now = keys_.front().first;
    return Take();
  }

 private:
  std::uint8_t Take() {
    std::uint8_t b = keys_.front().second;
    keys_.pop_front();
    return b;
  }
  std::deque<std::pair<std::int64_t, std::uint8_t>> keys_;
};

// Row 24 of every picture the terminal was handed.
class Row24 : public platform::OutputSink {
 public:
  std::vector<std::string> shown;
  void Present(const platform::ScreenState& state) override {
    std::string row;
    for (int c = 1; c <= platform::kScreenColumns; ++c) row.push_back(static_cast<char>(state.grid.At(c, 24).ch));
    shown.push_back(row);
  }
};

std::string Padded(std::string text) { return text.append(80 - text.size(), ' '); }

class LimitKeeperTest : public ::testing::Test {
 protected:
  LimitKeeperTest() : crt_(line_, &sink_, platform::CrtOptions{[](int) {}}) {
    ::setenv("DIALDEX_LOG", log_.c_str(), 1);
    dialdex::test_support::ReloadPcSettings();
    crt_.GotoXY(1, 24);
    crt_.Write("Command: Next Prev");
  }
  ~LimitKeeperTest() override { ::unsetenv("DIALDEX_LOG"); }

  LimitKeeper Keeper(int idleMinutes, std::optional<int> timeLimit = std::nullopt, std::int64_t leftMs = 0) {
    HostLimits limits;
    limits.idleMinutes = idleMinutes;
    limits.timeLimitMinutes = timeLimit;
    limits.timeLeftMs = leftMs;
    return LimitKeeper(crt_, line_, limits, [this] { return line_.now; });
  }
  // Reads a key through the crt with the keeper in front; the halt code, or -1.
  int ReadThrough(LimitKeeper& keeper, std::uint8_t* key = nullptr) {
    crt_.SetKeys(keeper);
    try {
      std::uint8_t k = crt_.ReadKey();
      if (key) *key = k;
      return -1;
    } catch (const HaltSignal& h) {
      return h.code;
    }
  }
  std::string Log() const { return door::testing::ReadFile(log_); }
  bool WarningShown() const {
    for (const std::string& row : sink_.shown)
      if (row == Padded(kIdleWarning)) return true;
    return false;
  }

  dialdex::test_support::TempDir temp_;
  std::string log_ = temp_.Prefix() + "DIALDEX.LOG";
  TimedKeys line_;
  Row24 sink_;
  platform::Crt crt_;
};

TEST_F(LimitKeeperTest, WarningAMinuteBeforeTheIdleEndTakesTheNextKeyAndPutsTheRowBack) {
  const std::string before = Padded("Command: Next Prev");
  // Ten minutes: the warning at nine. Each answer is taken, plain or extended.
  for (std::string_view answer : {std::string_view("q"), std::string_view("\0K", 2)}) {
    SCOPED_TRACE(answer.size());
    line_.now = 0;
    sink_.shown.clear();
    LimitKeeper keeper = Keeper(10);
    line_.At(8 * 60000, "a");            // keeps the caller in
    line_.At(8 * 60000 + 9 * 60000 + 5, answer);  // the warning is up by then
    line_.At(8 * 60000 + 9 * 60000 + 10, "n");
    std::uint8_t key = 0;
    ASSERT_EQ(ReadThrough(keeper, &key), -1);
    EXPECT_EQ(key, 'a');
    EXPECT_FALSE(WarningShown());
    ASSERT_EQ(ReadThrough(keeper, &key), -1);
    EXPECT_EQ(key, 'n') << "the answer to the warning went on as a key";
    EXPECT_TRUE(WarningShown());
    EXPECT_EQ(sink_.shown.back(), before);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(LimitKeeperTest, IdleCallerIsEndedAsOnAHangUpAndTheLogSaysWhy) {
  LimitKeeper keeper = Keeper(3);
  EXPECT_EQ(ReadThrough(keeper), 1);
  EXPECT_EQ(line_.now, 3 * 60000);
  EXPECT_TRUE(WarningShown());
  EXPECT_NE(Log().find("caller idle for 3 minutes: session ended as on a hang-up"), std::string::npos) << Log();
}

TEST_F(LimitKeeperTest, TimeTheDoorSpendsOutsideKeyWaitsIsNotIdle) {
  LimitKeeper keeper = Keeper(3);
  line_.At(1000, "a");
  ASSERT_EQ(ReadThrough(keeper), -1);
  line_.now += 20 * 60000;  // a long download
  line_.At(line_.now + 60000, "b");
  std::uint8_t key = 0;
  ASSERT_EQ(ReadThrough(keeper, &key), -1);
  EXPECT_EQ(key, 'b');
  EXPECT_FALSE(WarningShown());
}

TEST_F(LimitKeeperTest, OneMinuteIdleWarnsHalfWaySoKeysStillCount) {
  LimitKeeper keeper = Keeper(1);
  line_.At(20000, "x");
  std::uint8_t key = 0;
  ASSERT_EQ(ReadThrough(keeper, &key), -1);
  EXPECT_EQ(key, 'x');
  EXPECT_FALSE(WarningShown());
  EXPECT_EQ(ReadThrough(keeper), 1);
  EXPECT_EQ(line_.now, 20000 + 60000);
  EXPECT_TRUE(WarningShown());
}

TEST_F(LimitKeeperTest, TimeLimitEndsTheWaitWithTheDoorsOwnEnd) {
  // 45 minutes, 30 s of them left; no idle limit.
  LimitKeeper keeper = Keeper(0, 45, 30000);
  line_.At(10000, "k");
  std::uint8_t key = 0;
  ASSERT_EQ(ReadThrough(keeper, &key), -1);
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(ReadThrough(keeper), 1);
  EXPECT_EQ(line_.now, 30000);
  const platform::ScreenGrid& screen = crt_.Screen();
  std::string row1;
  for (int c = 1; c <= 20; ++c) row1.push_back(static_cast<char>(screen.At(c, 1).ch));
  EXPECT_EQ(row1, "Time Limit Exceeded!");
  EXPECT_EQ(screen.At(1, 1).attr, 0x0F);
  EXPECT_EQ(screen.At(1, 24).ch, ' ');  // the window was cleared
  EXPECT_NE(Log().find("time limit of 45 minutes used up at a key wait"), std::string::npos) << Log();

  // Used up before the wait: the wait ends at once.
  line_.now = 0;
  LimitKeeper spent = Keeper(0, 5, -1);
  EXPECT_EQ(ReadThrough(spent), 1);
  EXPECT_EQ(line_.now, 0);
}

TEST(HostLimits, TimeLeftCountsFromTheLogonMinute) {
  struct Case {
    int limit, logonHour, logonMinute, hour, minute, second;
    std::int64_t minuteMs, left;
  } cases[] = {
      {2, 10, 0, 10, 0, 30, 60000, 90000},
      {2, 10, 0, 10, 0, 30, 1000, 1500},  // a test's short minutes
      {2, 23, 59, 0, 0, 0, 60000, 60000},  // past midnight
      {5, 10, 0, 10, 5, 0, 60000, 0},
      {5, 10, 0, 10, 7, 0, 60000, -120000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeLeftMs(c.limit, host::ClockTime{c.logonHour, c.logonMinute}, c.hour, c.minute, c.second, c.minuteMs),
              c.left)
        << c.limit << " from " << c.logonHour << ":" << c.logonMinute << " at " << c.hour << ":" << c.minute;
  }
}

TEST(HostLimits, NoneWithoutTheLauncher) {
  ::unsetenv("DIALDEX_LIMITS");
  EXPECT_FALSE(HostLimitsFrom(ReadPresentHostSettings(dialdex::test_support::Getenv), host::CallerInfo{}));
  ::setenv("DIALDEX_LIMITS", "host", 1);
  ::setenv("DIALDEX_IDLE_MINUTES", "7", 1);
  std::optional<HostLimits> limits = HostLimitsFrom(ReadPresentHostSettings(dialdex::test_support::Getenv), host::CallerInfo{});
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->idleMinutes, 7);
  EXPECT_EQ(limits->minuteMs, kMinuteMs);
  EXPECT_FALSE(limits->timeLimitMinutes);  // nobody named: no time limit to keep

  // The caller's limit and status colours come from the host source's caller.
  host::CallerInfo caller;
  caller.named = true;
  caller.timeLimit = 1440;
  caller.statusFg = 30;  // blinking light red ...
  caller.statusBg = 9;   // ... on blue (the low three bits)
  limits = HostLimitsFrom(ReadPresentHostSettings(dialdex::test_support::Getenv), caller);
  ::unsetenv("DIALDEX_LIMITS");
  ::unsetenv("DIALDEX_IDLE_MINUTES");
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->timeLimitMinutes, 1440);
  EXPECT_GT(limits->timeLeftMs, 0);
  EXPECT_EQ(limits->messageAttr, 0x80 | 0x10 | 0x0E);
}

}  // namespace
}  // namespace dialdex::present_host
