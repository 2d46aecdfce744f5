#pragma once
// A whole small file (a settings file, a drop file, a screen file) read
// through one typed, bounded open: under the link rule, only a regular file,
// never waiting on a FIFO or a device, and never more than the file can hold,
// whatever sits at the name.
#include <cstddef>
#include <string>

#include "platform/pc/dos_file.h"

namespace dialdex::platform {

struct BoundedFile {
  DosResult result;      // of the open or the read
  bool tooLong = false;  // more than the limit was there (bytes holds the limit's worth)
  std::string bytes;
};

BoundedFile ReadBoundedFile(const std::string& hostPath, std::size_t limit);

}  // namespace dialdex::platform
