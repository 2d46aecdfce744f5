#include "list/bbs_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::list {

namespace {

// A list made outside the door may be longer than the table. Reading only the
// first 120 would make the next rewrite drop the rest without a word, so the
// door refuses such a file before it writes anything.
[[noreturn]] void RefuseOversizeList(const std::string& file, std::int64_t records) {
  const std::string line = file + " holds " + std::to_string(records) + " entries; the list takes at most " +
                           std::to_string(kMaxEntries);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  platform::LogEvent("refused: " + line);
  platform::Halt(1);
}

// Byte order, unsigned; a prefix sorts before the longer name.
bool NameLess(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0;
  return a.size() < b.size();
}

std::string_view NameOf(const BbsRecord& r) { return {r.name.chars.data(), r.name.Size()}; }

}  // namespace

std::string ListFileName(const std::string& dataDir) { return dataDir + "DIALDEX.DAT"; }

void Load(BbsList& list, const std::string& dataDir) {
  const std::string name = ListFileName(dataDir);
  platform::DosFile file;
  if (auto e = file.Open(name); e != 0) platform::RunError(e, "open", name);
  std::int64_t size = 0;
  if (int e = file.Size(&size); e != 0) platform::RunError(e, "read", name);
  const auto recordSize = static_cast<std::int64_t>(kBbsRecordSize);
  if (size > recordSize * kMaxEntries) RefuseOversizeList(name, (size + recordSize - 1) / recordSize);

  list.entries.clear();
  // Read the whole records first; a torn tail record then fails as its read does.
  std::int64_t whole = size / recordSize;
  list.entries.resize(static_cast<std::size_t>(whole));
  if (whole > 0) {
    std::size_t got = 0;
    if (int e = file.Read(list.entries.data(), static_cast<std::size_t>(whole) * kBbsRecordSize, &got); e != 0)
      platform::RunError(e, "read", name);
    // The file can only have shrunk if someone truncated it in place.
    list.entries.resize(got / kBbsRecordSize);
  }
  if (size % recordSize != 0) {
    BbsRecord tail;
    if (int e = file.ReadExact(&tail, kBbsRecordSize); e != 0) platform::RunError(e, "read", name);
  }
  if (int e = file.Close(); e != 0) platform::RunError(e, "close", name);
}

void Sort(BbsList& list, std::uint16_t lo, std::uint16_t hi) {
  // Slots are numbered from 1; anything else is no range to sort.
  if (lo < 1 || hi <= lo || hi > list.entries.size()) return;
  std::uint16_t i = lo;
  std::uint16_t j = hi;
  const std::string pivot(NameOf(list.Entry((lo + hi) / 2)));
  do {
    while (NameLess(NameOf(list.Entry(i)), pivot)) ++i;
    while (NameLess(pivot, NameOf(list.Entry(j)))) --j;
    if (i <= j) {
      std::swap(list.Entry(i), list.Entry(j));
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) Sort(list, lo, j);
  if (i < hi) Sort(list, i, hi);
}

int PagesFor(int entries) {
  if (entries < 1 || entries > kMaxEntries) return 0;
  return (entries + kEntriesPerPage - 1) / kEntriesPerPage;
}

void SaveAll(const BbsList& list, const std::string& dataDir) {
  const std::string name = ListFileName(dataDir);
  std::string bytes(list.entries.size() * kBbsRecordSize, '\0');
  if (!bytes.empty()) std::memcpy(bytes.data(), list.entries.data(), bytes.size());
  // Written beside the old file and renamed over it: a reader on another node
  // sees the old list or the new one, never a torn one.
  if (int e = platform::ReplaceFile(name, bytes); e != 0) platform::RunError(e, "write", name);
}

}  // namespace dialdex::list
