#pragma once
// What an import reads when it is not fetched: a file, or standard input for
// "-", whole and bounded, so a stranger's file the size of the disk costs
// one line and not the machine's memory.
#include <cstddef>
#include <iosfwd>
#include <string>

namespace dialdex::listtool {

// Far more than any list of boards needs (the public guide's ~1,100 boards
// are about 200 KB).
inline constexpr std::size_t kMaxImportBytes = 8 * 1024 * 1024;

struct ImportInput {
  std::string text;
  std::string error;  // "larger than 8 MiB", empty when read
};

// Other file errors end the program with their run-time error.
ImportInput ReadImportInput(const std::string& file, std::istream& in, std::size_t limit = kMaxImportBytes);

}  // namespace dialdex::listtool
