#pragma once
// Subnegotiations are taken out of what the caller sends before the telnet
// codec sees them (libtelnet keeps one of at most 16 kB and, past that, gives
// the rest of it back as the caller's keys). Only the answers the door asks
// for (the terminal type, the window size) pass on, and only while they stay
// short; any other, or one that grows past its bound, is dropped whole,
// however long it grows, so a subnegotiation that never ends costs nothing
// but its own bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dialdex::platform {

class SubnegotiationFilter {
 public:
  // Longest answer passed on, IAC SB and IAC SE included: a terminal type
  // has at most 40 characters, a window size four bytes (each maybe doubled).
  static constexpr std::size_t kBound = 64;

  // The bytes off the connection, in pieces of any size: everything but the
  // subnegotiations (IAC SB ... IAC SE) that are dropped, in order.
  std::string Pass(std::string_view wire);

 private:
  void Keep(unsigned char b);
  enum class State : std::uint8_t { kData, kIac, kOption, kSbOption, kSb, kSbIac };
  State state_ = State::kData;
  std::string held_;  // the subnegotiation so far, while it may still pass
  bool passes_ = false;
};

}  // namespace dialdex::platform
