#pragma once
// Where the keyboard's bytes come from. Keys arrive as a CRT unit has them:
// an extended key is a 0 byte followed by its scan code.
#include <cstdint>
#include <optional>

namespace dialdex::platform {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key byte, waiting at most timeoutMs (negative: wait for ever).
  // Returns nothing when the time ran out. When the caller has hung up the
  // source ends the program through Halt(1) instead of returning.
  virtual std::optional<std::uint8_t> NextByte(int timeoutMs) = 0;
};

// Scan codes of the extended keys the programs know.
namespace scan {
inline constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                              kIns = 0x52, kDel = 0x53;
}

}  // namespace dialdex::platform
