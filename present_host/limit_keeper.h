#pragma once
// The host side's watch over a caller while the door waits for a key, as the
// resident part of a DOS host kept it: the time limit ends the session with
// "Time Limit Exceeded!" as the door's own check after a command does, and a
// caller who types nothing is warned on row 24 a minute before the end (half
// way for a one-minute limit) and then ended as on a hang-up. The key that
// answers the warning puts the row back and is not passed on. Only time spent
// waiting for a key counts as idle.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/terminal/crt.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/row_message.h"
#include "present_host/host_limits.h"

namespace dialdex::present_host {

inline constexpr const char* kIdleWarning = "You have been idle too long.  Press a key to stay..";

class LimitKeeper : public platform::KeySource {
 public:
  // Milliseconds on a steady clock; tests pass their own.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SteadyNowMs();

  LimitKeeper(platform::Crt& crt, platform::KeySource& inner, const HostLimits& limits, Clock clock = SteadyNowMs);

  std::optional<std::uint8_t> NextByte(int timeoutMs) override;

 private:
  std::optional<std::uint8_t> Wait(int timeoutMs);
  // Ends the program when a limit has run out; shows the warning when due.
  void Check(std::int64_t now);
  // Milliseconds until the next limit falls due; none when nothing is due.
  std::optional<std::int64_t> UntilNextLimit(std::int64_t now) const;
  void ShowWarning();
  void TakeWarningAway();
  [[noreturn]] void EndOnTimeLimit();
  [[noreturn]] void EndIdle();

  platform::Crt& crt_;
  platform::KeySource& inner_;
  HostLimits limits_;
  Clock clock_;
  std::optional<std::int64_t> timeUp_;  // on clock_
  std::int64_t idleMs_ = 0;             // 0: never
  std::int64_t warnAfterMs_ = 0;
  std::int64_t lastKey_;     // moved on by the time spent outside waits
  std::int64_t lastReturn_;  // when the last wait ended
  platform::RowMessage warning_;
};

}  // namespace dialdex::present_host
