#pragma once
// A region lock of DOS function 5Ch as a non-blocking fcntl record lock
// (an open-file-description lock, which belongs to the handle as a DOS lock
// does): 0, or 33 when another handle holds the region.
#include <cstdint>

namespace dialdex::platform {

[[nodiscard]] int LockRegion(int fd, bool lock, std::uint32_t offset, std::uint32_t length);

}  // namespace dialdex::platform
