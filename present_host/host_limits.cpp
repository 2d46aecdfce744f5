#include "present_host/host_limits.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/pc/dos_file.h"

namespace dialdex::present_host {
namespace {

constexpr std::size_t kHostDirLength = 60;

std::optional<std::int64_t> PositiveNumber(const char* text, std::int64_t hi) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (*end != '\0' || v < 0 || v > hi) return std::nullopt;
  return v;
}

// CONFIG.SL2 where the door looks for it with an empty host path: the
// working directory, then SLBBS.
std::optional<host::HostConfig> ReadConfigImage() {
  const char* slbbs = std::getenv("SLBBS");
  std::string dir = host::NormaliseDir(std::string(slbbs ? slbbs : "").substr(0, kHostDirLength));
  for (const std::string& name : {std::string("CONFIG.SL2"), dir + "CONFIG.SL2"}) {
    platform::DosFile file;
    if (file.OpenRead(name) != 0) continue;
    host::HostConfig config;
    std::int64_t size = 0;
    if (file.Size(&size) != 0 || size != static_cast<std::int64_t>(host::kHostConfigSize)) return std::nullopt;
    if (file.ReadExact(config.image.data(), config.image.size()) != 0) return std::nullopt;
    return config;
  }
  return std::nullopt;
}

}  // namespace

void ExportHostLimits(int idleMinutes) {
  ::setenv("DIALDEX_LIMITS", "host", 1);
  ::setenv("DIALDEX_IDLE_MINUTES", std::to_string(idleMinutes).c_str(), 1);
}

std::int64_t TimeLeftMs(int timeLimit, host::ClockTime logon, int hour, int minute, int second,
                        std::int64_t minuteMs) {
  int elapsedMinutes = (hour * 60 + minute) - (logon.hour * 60 + logon.minute);
  if (elapsedMinutes < 0) elapsedMinutes += 1440;
  // The limit runs out when the clock's minute reaches log-on plus the limit,
  // the moment the door's own check after a command would see it too.
  std::int64_t leftSeconds = static_cast<std::int64_t>(timeLimit - elapsedMinutes) * 60 - second;
  return leftSeconds * minuteMs / 60;
}

std::optional<HostLimits> HostLimitsFromEnvironment() {
  const char* mode = std::getenv("DIALDEX_LIMITS");
  if (mode == nullptr || std::string_view(mode) != "host") return std::nullopt;
  HostLimits limits;
  limits.idleMinutes = static_cast<int>(PositiveNumber(std::getenv("DIALDEX_IDLE_MINUTES"), 1440).value_or(0));
  if (auto ms = PositiveNumber(std::getenv("DIALDEX_TEST_MINUTE_MS"), kMinuteMs); ms && *ms > 0) limits.minuteMs = *ms;
  if (std::optional<host::HostConfig> config = ReadConfigImage()) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int fg = config->statusFg();
    limits.messageAttr = static_cast<std::uint8_t>((fg & 0x0F) | (fg >= 16 ? 0x80 : 0) | ((config->statusBg() & 7) << 4));
    limits.timeLimitMinutes = config->timeLimit();
    limits.timeLeftMs = TimeLeftMs(config->timeLimit(), config->logonTime(), local.tm_hour, local.tm_min,
                                   local.tm_sec, limits.minuteMs);
  }
  return limits;
}

}  // namespace dialdex::present_host
