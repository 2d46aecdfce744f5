#pragma once
// USER.SL2 and NODES.SL2 as the launcher reads them before it replaces them:
// one typed open under the link rule (a link of another account, a FIFO, a
// device or a directory at the name is refused without waiting on it), and
// never more than the file can hold.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pc/dos_file.h"

namespace dialdex::launcher {

// Callers' records the launcher takes in USER.SL2; a file with more is
// refused rather than rewritten without the rest.
inline constexpr std::size_t kMaxUserRecords = 65535;

struct HostFileRead {
  bool found = false;  // false and no error: there is no such file yet
  std::string bytes;
  std::string error;     // one line naming the file
  bool refused = false;  // the name was refused under the link rule
};

// The header and at most kMaxUserRecords records of its record size.
HostFileRead ReadUserFile(const std::string& path);
// At most `wanted` bytes: the records up to the node count, all a launcher
// needs of the file (it only ever grows it).
HostFileRead ReadNodesFile(const std::string& path, std::size_t wanted);

// "cannot <verb> PATH (run-time error N: why)": the line for a host file the
// launcher could not read, write or lock.
std::string HostFileErrorLine(std::string_view verb, const std::string& path, const platform::DosResult& e);
// A refusal under the link rule: another account's name, not a failure of ours.
bool RefusedName(const platform::DosResult& e);

}  // namespace dialdex::launcher
