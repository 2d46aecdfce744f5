#pragma once
// What the session launcher asks of the door it becomes, as the door's main
// reads it from the environment the launcher built:
//   DIALDEX_HOST=resident   a host carries the console to the caller;
//   DIALDEX_MONITOR=<file>  the node's local screen is kept in that file;
//   DIALDEX_LIMITS=host     the host keeps the caller's limits while the door
//                           waits for a key;
//   DIALDEX_IDLE_MINUTES=N  an idle caller is ended after N minutes (0: never).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/pc/pc_settings.h"

namespace dialdex::present_host {

inline constexpr std::int64_t kMinuteMs = 60000;

struct PresentHostSettings {
  bool resident = false;
  std::string monitorFile;
  bool hostLimits = false;
  int idleMinutes = 0;
  // How long a minute of the limits lasts; only a test build's main makes it
  // shorter.
  std::int64_t minuteMs = kMinuteMs;
};

inline constexpr std::array<const char*, 4> kPresentHostVariables = {"DIALDEX_HOST", "DIALDEX_MONITOR",
                                                                     "DIALDEX_LIMITS", "DIALDEX_IDLE_MINUTES"};

PresentHostSettings ReadPresentHostSettings(const platform::EnvironmentLookup& lookup);

// A count of 0 to hi written in digits alone; none for anything else.
std::optional<std::int64_t> CountIn(const std::string& text, std::int64_t hi);

}  // namespace dialdex::present_host
