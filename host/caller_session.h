#pragma once
// What the door knows of the caller: the caller's record of USER.SL2 as last
// read, the names taken from it and the host, and the access flag.
#include <array>
#include <cstdint>
#include <string>

namespace dialdex::host {

struct CallerSession {
  std::array<std::uint8_t, 256> userRecord{};
  std::string callerName;   // userName as of the last status refresh
  std::string systemName;   // the board's name, at most 30 characters
  bool sufficientAccess = false;
  std::int16_t elapsedMinutes = 0;

  // The name as the host stores it: length byte at offset 17.
  std::string UserName() const;
  std::int16_t AccessLevel() const;  // offset 206
  std::int16_t SecondLevel() const;  // offset 208
  // For tests and stand-ins: put a name into the record image.
  void SetUserName(const std::string& name);
  void SetAccessLevel(std::int16_t level);
};

}  // namespace dialdex::host
