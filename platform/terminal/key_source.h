#pragma once
// Where the keyboard's bytes come from. Keys arrive as a CRT unit has them:
// an extended key is a 0 byte followed by its scan code.
#include <cstdint>
#include <optional>

#include "platform/terminal/keys.h"

namespace dialdex::platform {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key byte, waiting at most timeoutMs (negative: wait for ever).
  // Returns nothing when the time ran out. When the caller has hung up the
  // source ends the program through Halt(1) instead of returning.
  virtual std::optional<std::uint8_t> NextByte(int timeoutMs) = 0;
};

}  // namespace dialdex::platform
