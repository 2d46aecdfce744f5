#pragma once
// Keys typed by a test. When the script runs out the caller counts as hung
// up, which ends the program as a hang-up does.
//
// Typed ahead, every key is there at once, so the program never waits. Paced,
// the caller presses each key only once the screen has come: a look that does
// not wait finds no key (a NUL and its scan code are one key), so the program
// waits, and presents its screen, before every key and before the hang-up.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/terminal/key_source.h"

namespace dialdex::test_support {

class ScriptedKeys : public platform::KeySource {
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
  void Pace() { paced_ = true; }
  std::optional<std::uint8_t> NextByte(int timeoutMs) override;
  bool Empty() const { return bytes_.empty(); }

 private:
  std::deque<std::uint8_t> bytes_;
  bool paced_ = false;
  bool looked_ = false;    // paced: the look that found nothing is made
  bool scanDue_ = false;   // the last byte given was a NUL: its scan code follows
};

}  // namespace dialdex::test_support
