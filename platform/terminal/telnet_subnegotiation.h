#pragma once
// The door acts on no telnet subnegotiation, so each is taken out of what
// the caller sends before the telnet codec sees it: whole, as it comes, and
// however long it grows (libtelnet keeps one of at most 16 kB and, past that,
// gives the rest of it back as the caller's keys). Nothing is buffered, so a
// subnegotiation that never ends costs nothing but its own bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace dialdex::platform {

class SubnegotiationFilter {
 public:
  // The bytes off the connection, in pieces of any size: everything but the
  // subnegotiations (IAC SB ... IAC SE), in order.
  std::string Pass(std::string_view wire);

 private:
  enum class State : std::uint8_t { kData, kIac, kOption, kSb, kSbIac };
  State state_ = State::kData;
};

}  // namespace dialdex::platform
