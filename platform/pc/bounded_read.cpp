#include "platform/pc/bounded_read.h"

namespace dialdex::platform {

BoundedFile ReadBoundedFile(const std::string& hostPath, std::size_t limit) {
  BoundedFile out;
  DosFile file;
  out.result = file.OpenHostRead(hostPath);
  if (out.result != 0) return out;
  // One byte past the limit tells a full file from a longer one.
  out.bytes.resize(limit + 1);
  std::size_t got = 0;
  out.result = file.Read(out.bytes.data(), out.bytes.size(), &got);
  out.bytes.resize(got > limit ? limit : got);
  out.tooLong = got > limit;
  return out;
}

}  // namespace dialdex::platform
