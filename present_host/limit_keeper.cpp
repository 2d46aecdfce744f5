/*
 * Sits in front of another key source and enforces the caller's limits while the door waits for a
 * key. A wait is cut into slices that end when the next limit falls due. The limits are checked
 * before each slice, and one that has run out ends the program from inside the wait.
 */
#include "present_host/limit_keeper.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "host/host_session.h"
#include "platform/pc/halt.h"
#include "platform/pc/session_end.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::present_host {
namespace {

constexpr int kWarningRow = 24;

std::string Minutes(int n) { return std::to_string(n) + (n == 1 ? " minute" : " minutes"); }

}  // namespace

std::int64_t LimitKeeper::SteadyNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LimitKeeper::LimitKeeper(platform::Crt& crt, platform::KeySource& inner, const HostLimits& limits, Clock clock)
    : crt_(crt), inner_(inner), limits_(limits), clock_(std::move(clock)), warning_(crt, kWarningRow) {
  lastKey_ = lastReturn_ = clock_();
  if (limits_.timeLimitMinutes) timeUp_ = lastKey_ + limits_.timeLeftMs;
  if (limits_.idleMinutes > 0) {
    // Five minutes of 60000 ms: warning after 240000, end after 300000.
    idleMs_ = limits_.idleMinutes * limits_.minuteMs;
    // A warning at once would take every key the caller typed.
    warnAfterMs_ = limits_.idleMinutes > 1 ? idleMs_ - limits_.minuteMs : idleMs_ / 2;
  }
}

std::optional<std::uint8_t> LimitKeeper::NextByte(int timeoutMs) {
  // Idle time is time spent waiting for the caller: a download or the door's
  // own work between two waits does not count.
  const std::int64_t busy = clock_() - lastReturn_;
  // Key at 1000, wait over at 5000, next wait at 35000: lastKey_ moves to 31000, so 4000 ms of
  // idling stand. timeUp_ is not moved.
  if (busy > 0) lastKey_ += busy;
  std::optional<std::uint8_t> key = Wait(timeoutMs);
  lastReturn_ = clock_();
  return key;
}

std::optional<std::uint8_t> LimitKeeper::Wait(int timeoutMs) {
  // A timeout of 0 only polls: no limit is checked and no warning comes up.
  const bool waits = timeoutMs != 0;
  const std::int64_t start = clock_();
  const std::optional<std::int64_t> giveUp =
      timeoutMs < 0 ? std::nullopt : std::optional<std::int64_t>(start + timeoutMs);
  for (;;) {
    std::int64_t now = clock_();
    if (waits) Check(now);
    int slice = 0;
    if (waits) {
      std::optional<std::int64_t> until = UntilNextLimit(now);
      if (giveUp) until = std::min(until.value_or(*giveUp - now), *giveUp - now);
      // With neither a limit nor a timeout the slice is -1, a wait without end; the clamp keeps a
      // long one within int, and the loop goes round again.
      slice = until ? static_cast<int>(std::clamp<std::int64_t>(*until, 0, 1 << 30)) : -1;
    }
    std::optional<std::uint8_t> key = inner_.NextByte(slice);
    if (key) {
      lastKey_ = clock_();
      if (!warning_.Showing()) return key;
      TakeWarningAway();
      // The second byte of an extended key goes with its first.
      if (*key == 0) inner_.NextByte(0);
      if (!waits) return std::nullopt;
      continue;
    }
    // An empty slice may only mean that a limit fell due, so the loop goes back to Check.
    if (!waits || (giveUp && clock_() >= *giveUp)) return std::nullopt;
  }
}

void LimitKeeper::Check(std::int64_t now) {
  if (timeUp_ && now >= *timeUp_) EndOnTimeLimit();
  if (idleMs_ == 0) return;
  if (now - lastKey_ >= idleMs_) EndIdle();
  if (!warning_.Showing() && now - lastKey_ >= warnAfterMs_) ShowWarning();
}

std::optional<std::int64_t> LimitKeeper::UntilNextLimit(std::int64_t now) const {
  std::optional<std::int64_t> until;
  if (timeUp_) until = *timeUp_ - now;
  if (idleMs_ > 0) {
    // Once the warning shows, only the end is still due; the passed warning time would make every
    // slice 0 and the loop spin.
    std::int64_t idleDue = lastKey_ + (warning_.Showing() ? idleMs_ : warnAfterMs_) - now;
    until = std::min(until.value_or(idleDue), idleDue);
  }
  if (until) until = std::max<std::int64_t>(*until, 0);
  return until;
}

void LimitKeeper::ShowWarning() {
  warning_.Show(kIdleWarning, limits_.messageAttr);
  crt_.Flush();
}

void LimitKeeper::TakeWarningAway() {
  warning_.TakeAway();
  crt_.Flush();
}

void LimitKeeper::EndOnTimeLimit() {
  if (warning_.Showing()) TakeWarningAway();
  // timeUp_ is set only when timeLimitMinutes is, so there is a value to read here.
  platform::LogEvent("time limit of " + Minutes(*limits_.timeLimitMinutes) +
                     " used up at a key wait: \"Time Limit Exceeded!\"");
  host::ShowTimeLimitExceeded(crt_);
  crt_.Delay(400);
  // Halt does not return, so the reason is noted first.
  platform::NoteEndReason(platform::EndReason::kTimeLimit);
  platform::Halt(1);
}

void LimitKeeper::EndIdle() {
  platform::LogEvent("caller idle for " + Minutes(limits_.idleMinutes) + ": session ended as on a hang-up");
  platform::NoteEndReason(platform::EndReason::kIdle);
  platform::Halt(1);
}

}  // namespace dialdex::present_host
