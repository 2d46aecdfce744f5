#pragma once
// The two settings the host side needs from the door's configuration.
#include <cstdint>
#include <optional>
#include <string>

namespace dialdex::host {

struct HostOptions {
  std::string hostPath;         // where CONFIG.SL2 lives, as configured (may be empty)
  std::string slbbs;            // the host's directory from its SLBBS, looked in when hostPath is empty
  // The access level that may kill or edit any entry; none: no level may.
  std::optional<std::int16_t> killAccess = 0;
};

}  // namespace dialdex::host
