#pragma once
// The two settings the host side needs from the door's configuration.
#include <cstdint>
#include <string>

namespace dialdex::host {

struct HostOptions {
  std::string hostPath;         // where CONFIG.SL2 lives, as configured (may be empty)
  std::int16_t killAccess = 0;  // the access level that may kill or edit any entry
};

}  // namespace dialdex::host
