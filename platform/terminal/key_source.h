#pragma once
// Where the keyboard's bytes come from. Keys arrive as a CRT unit has them:
// an extended key is a 0 byte followed by its scan code.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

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

// Keys typed by a test. When the script runs out the caller counts as hung up.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::string_view bytes) { Type(bytes); }
  void Type(std::string_view bytes) {
    for (char c : bytes) bytes_.push_back(static_cast<std::uint8_t>(c));
  }
  void TypeExtended(std::uint8_t scan) {
    bytes_.push_back(0);
    bytes_.push_back(scan);
  }
  std::optional<std::uint8_t> NextByte(int timeoutMs) override;
  bool Empty() const { return bytes_.empty(); }

 private:
  std::deque<std::uint8_t> bytes_;
};

}  // namespace dialdex::platform
