#include "launcher/host_file_reads.h"

#include <algorithm>
#include <cstdint>

#include "platform/pc/halt.h"

namespace dialdex::launcher {
namespace {

constexpr std::size_t kUserHeaderSize = 12;
constexpr std::size_t kChunk = 64 * 1024;

std::uint32_t Word(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// Opens the file; false when it is not there or could not be opened (the
// error then set).
bool OpenFound(platform::DosFile& file, const std::string& path, HostFileRead& out) {
  const platform::DosResult e = file.OpenHostRead(path);
  if (e == platform::dos_error::kFileNotFound) return false;
  if (e != 0) {
    out.error = HostFileErrorLine("read", path, e);
    out.refused = RefusedName(e);
    return false;
  }
  out.found = true;
  return true;
}

// Appends what the file holds up to `limit` bytes in all, in chunks, so that
// memory follows what is really there; *more says the file went on.
bool ReadUpTo(platform::DosFile& file, const std::string& path, std::size_t limit, HostFileRead& out, bool* more) {
  *more = false;
  while (out.bytes.size() <= limit) {
    const std::size_t at = out.bytes.size();
    // One byte past the limit tells a full file from a longer one.
    const std::size_t ask = std::min(kChunk, limit + 1 - at);
    out.bytes.resize(at + ask);
    std::size_t got = 0;
    const int e = file.Read(out.bytes.data() + at, ask, &got);
    out.bytes.resize(at + got);
    if (e != 0) {
      out.error = HostFileErrorLine("read", path, e);
      return false;
    }
    if (got == 0) return true;
  }
  out.bytes.resize(limit);
  *more = true;
  return true;
}

}  // namespace

std::string HostFileErrorLine(std::string_view verb, const std::string& path, const platform::DosResult& e) {
  const std::string why = e.Why().empty() ? std::string(platform::DosErrorText(e.Code())) : e.Why();
  return "cannot " + std::string(verb) + " " + path + " (run-time error " + std::to_string(e.Code()) + ": " + why + ")";
}

bool RefusedName(const platform::DosResult& e) {
  return e.Code() == platform::dos_error::kAccessDenied && !e.Why().empty();
}

HostFileRead ReadUserFile(const std::string& path) {
  HostFileRead out;
  platform::DosFile file;
  if (!OpenFound(file, path, out)) return out;
  out.bytes.resize(kUserHeaderSize);
  std::size_t got = 0;
  if (const int e = file.Read(out.bytes.data(), kUserHeaderSize, &got); e != 0) {
    out.bytes.clear();
    out.error = HostFileErrorLine("read", path, e);
    return out;
  }
  out.bytes.resize(got);
  if (got < kUserHeaderSize) return out;  // the caller says it is short
  const std::size_t recordSize = Word(out.bytes, 2);
  const std::size_t first = Word(out.bytes, 4) | (static_cast<std::size_t>(Word(out.bytes, 6)) << 16);
  const std::size_t limit = std::max(first, kUserHeaderSize) + kMaxUserRecords * recordSize;
  bool more = false;
  if (!ReadUpTo(file, path, limit, out, &more)) return out;
  if (more) {
    out.bytes.clear();
    out.error = path + " holds more than the " + std::to_string(kMaxUserRecords) + " callers' records a launcher takes";
  }
  return out;
}

HostFileRead ReadNodesFile(const std::string& path, std::size_t wanted) {
  HostFileRead out;
  platform::DosFile file;
  if (!OpenFound(file, path, out)) return out;
  bool more = false;
  (void)ReadUpTo(file, path, wanted, out, &more);
  return out;
}

}  // namespace dialdex::launcher
