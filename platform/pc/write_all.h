#pragma once
// Every byte to a descriptor: write() may take part of a buffer (a file that
// reaches its size limit, a signal in the middle) and is then called again
// for the rest.
#include <string_view>

namespace dialdex::platform {

// 0 once every byte is written, else the errno of the write that failed;
// ENOSPC for one that took nothing, as a full disk would.
[[nodiscard]] int WriteAll(int fd, std::string_view bytes);

}  // namespace dialdex::platform
