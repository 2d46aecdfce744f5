#include "support/scripted_keys.h"

#include "platform/pc/halt.h"

namespace dialdex::test_support {

std::optional<std::uint8_t> ScriptedKeys::NextByte(int timeoutMs) {
  if (paced_ && !scanDue_ && timeoutMs == 0 && !looked_) {
    looked_ = true;
    return std::nullopt;
  }
  looked_ = false;
  if (bytes_.empty()) platform::Halt(1);  // the script is over: the caller hung up
  std::uint8_t b = bytes_.front();
  bytes_.pop_front();
  scanDue_ = !scanDue_ && b == 0;
  return b;
}

}  // namespace dialdex::test_support
