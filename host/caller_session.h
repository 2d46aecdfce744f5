#pragma once
// What the door keeps of the caller between two readings of the host: the
// caller as last read, the name taken at the last status refresh (which Edit
// and Kill compare with), the board's name from the session start, and the
// access flag.
#include <cstdint>
#include <string>

#include "host/caller_info.h"

namespace dialdex::host {

struct CallerSession {
  CallerInfo info;         // as last read, at the session start or a refresh
  std::string callerName;  // the name as of the last status refresh
  std::string systemName;  // the board's name, at most 30 characters
  bool sufficientAccess = false;
  std::int16_t elapsedMinutes = 0;

  const std::string& UserName() const { return info.name; }
  std::int16_t AccessLevel() const { return info.accessLevel; }
  std::int16_t SecondLevel() const { return info.secondLevel; }
  // For tests: a caller as a host would have named them.
  void SetUserName(const std::string& name) { info.name = name.substr(0, 255); }
  void SetAccessLevel(std::int16_t level) { info.accessLevel = level; }
};

}  // namespace dialdex::host
