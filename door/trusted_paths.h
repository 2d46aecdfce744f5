#pragma once
// What the door trusts, checked before it reads, writes or runs anything:
// DIALDEX.CFG (one spelling of it) and the working directory, the data
// directory, the host directory, the list directory, the directories of the
// archivers and of the transfer drivers, and the sysop log's directory.
#include <string>

namespace dialdex::door {

// 0 when all pass (or strict modes are off), else the refusal's exit code,
// reported on stderr and in the log.
[[nodiscard]] int CheckTrustedPaths(const std::string& dataPrefix);

}  // namespace dialdex::door
