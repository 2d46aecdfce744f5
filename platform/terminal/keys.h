#pragma once
// The key codes the programs read, as a CRT unit delivers them: plain keys
// are one byte; an extended key is kNul followed by its scan code.
#include <cstdint>

namespace dialdex::platform {

namespace key {
inline constexpr std::uint8_t kNul = 0x00, kBackspace = 0x08, kEnter = 0x0D, kEscape = 0x1B;
}

// Scan codes of the extended keys the programs know.
namespace scan {
inline constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F,
                              kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
}

}  // namespace dialdex::platform
