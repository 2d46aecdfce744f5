#include "list/bbs_list.h"

#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "list/record_fields.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::list {

namespace {

// Byte order, unsigned; a prefix sorts before the longer name.
bool NameLess(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0;
  return a.size() < b.size();
}

std::string_view NameOf(const BbsRecord& r) { return {r.name.chars.data(), r.name.Size()}; }

// The list as last read, and which file it was: the page shows the list afresh
// at every key, and reading it again is only needed when the file changed.
// Another node's rewrite renames a new file over the name (a new inode); a
// write in place changes the times or the size.
struct Signature {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  off_t size = 0;
  bool operator==(const Signature& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Signature SignatureOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, st.st_size}; }

// A file changed within the clock's granularity of its reading could change
// again without its times moving: such a reading is not kept.
// (File times come from a coarse clock, a few milliseconds a tick.)
bool SettledBefore(const struct stat& st, const timespec& readAt) {
  constexpr long long kSettleNanoseconds = 50'000'000;
  auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return ns(readAt) - ns(st.st_ctim) > kSettleNanoseconds && ns(readAt) - ns(st.st_mtim) > kSettleNanoseconds;
}

struct LastRead {
  std::mutex mutex;
  std::string hostPath;
  Signature signature;
  std::vector<BbsRecord> entries;
  bool valid = false;
  // The same reading in the page's order, once a page has sorted it; a new
  // reading (a new generation) goes without it until then.
  std::uint64_t generation = 0;
  std::vector<BbsRecord> sorted;
  bool sortedValid = false;
};

LastRead& TheLastRead() {
  static LastRead last;
  return last;
}

// The last reading still stands when the name still resolves, under the same
// checks as an open, to the very file that was read, unchanged. The caller
// holds the mutex.
bool LastReadStands(const LastRead& last, const std::string& name) {
  if (!last.valid) return false;
  const platform::ResolvedName r = platform::ResolveDosName(name);
  if (r.error != 0 || r.hostPath != last.hostPath) return false;
  platform::WritableName found;
  return platform::CheckWritableName(r.hostPath, &found, r.seen ? &*r.seen : nullptr) == 0 && found.exists &&
         SignatureOf(found.st) == last.signature;
}

// The list from the last reading, in file order, when it still stands; its
// generation, for the sorted order to be kept with it.
bool FromLastRead(BbsList& list, const std::string& name, std::uint64_t* generation) {
  LastRead& last = TheLastRead();
  std::lock_guard lock(last.mutex);
  if (!LastReadStands(last, name)) return false;
  list.entries = last.entries;
  *generation = last.generation;
  return true;
}

bool SameBytes(const std::vector<BbsRecord>& a, const std::vector<BbsRecord>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * kBbsRecordSize) == 0);
}

// The page's order of the last reading when it still stands and was sorted
// before. A list that holds it already (the page before was of the same
// reading) is left as it is; one changed in memory since is given it again.
bool SortedFromLastRead(BbsList& list, const std::string& name) {
  LastRead& last = TheLastRead();
  std::lock_guard lock(last.mutex);
  if (!last.sortedValid || !LastReadStands(last, name)) return false;
  if (!SameBytes(list.entries, last.sorted)) list.entries = last.sorted;
  return true;
}

void KeepSorted(const BbsList& list, std::uint64_t generation) {
  LastRead& last = TheLastRead();
  std::lock_guard lock(last.mutex);
  if (!last.valid || generation == 0 || last.generation != generation) return;
  last.sorted = list.entries;
  last.sortedValid = true;
}

// Keeps the reading of `fd`, unless the file may still change unseen; its
// generation, 0 when it is not kept.
std::uint64_t KeepLastRead(const BbsList& list, const std::string& name, int fd) {
  LastRead& last = TheLastRead();
  std::lock_guard lock(last.mutex);
  last.valid = false;
  last.sortedValid = false;
  struct stat st;
  timespec now{};
  const platform::ResolvedName r = platform::ResolveDosName(name);
  if (r.error != 0 || fstat(fd, &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0 || !SettledBefore(st, now))
    return 0;
  last.hostPath = r.hostPath;
  last.signature = SignatureOf(st);
  last.entries = list.entries;
  last.valid = true;
  return ++last.generation;
}

// Load, answering the generation of the reading the list now holds (0: not
// kept).
std::uint64_t LoadReading(BbsList& list, const std::string& dataDir) {
  const std::string name = ListFileName(dataDir);
  std::uint64_t generation = 0;
  if (FromLastRead(list, name, &generation)) return generation;
  platform::DosFile file;
  if (auto e = file.Open(name); e != 0) platform::RunError(e, "open", name);
  std::int64_t size = 0;
  if (int e = file.Size(&size); e != 0) platform::RunError(e, "read", name);
  RefuseOversizeList(name, size);
  const auto recordSize = static_cast<std::int64_t>(kBbsRecordSize);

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
  RefuseForeignRecords(name, list.entries);
  generation = KeepLastRead(list, name, file.Fd());
  if (int e = file.Close(); e != 0) platform::RunError(e, "close", name);
  return generation;
}

}  // namespace

std::string ListFileName(const std::string& dataDir) { return dataDir + "DIALDEX.DAT"; }

// A list made outside the door may be longer than the table. Reading only the
// first 120 would make the next rewrite drop the rest without a word, so the
// door refuses such a file before it writes anything.
void RefuseOversizeList(const std::string& name, std::int64_t bytes) {
  const auto recordSize = static_cast<std::int64_t>(kBbsRecordSize);
  if (bytes <= recordSize * kMaxEntries) return;
  const std::string line = name + " holds " + std::to_string((bytes + recordSize - 1) / recordSize) +
                           " entries; the list takes at most " + std::to_string(kMaxEntries);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  platform::LogEvent("refused: " + line);
  platform::Halt(1);
}

void RefuseForeignRecords(const std::string& name, const std::vector<BbsRecord>& records) {
  for (std::size_t k = 0; k < records.size(); ++k) {
    const RecordField* field = FieldPastCapacity(records[k]);
    if (field == nullptr) continue;
    const auto length = reinterpret_cast<const unsigned char*>(&records[k])[field->offset];
    platform::RunError(platform::dos_error::kReadPastEnd, "read", name,
                       "record " + std::to_string(k + 1) + ": " + std::string(field->key) + " says " +
                           std::to_string(length) + " characters of " + std::to_string(field->capacity) +
                           "; not a list of " + std::to_string(kBbsRecordSize) + "-byte records");
  }
}

void Load(BbsList& list, const std::string& dataDir) { LoadReading(list, dataDir); }

void LoadSorted(BbsList& list, const std::string& dataDir) {
  if (SortedFromLastRead(list, ListFileName(dataDir))) return;
  const std::uint64_t generation = LoadReading(list, dataDir);
  if (list.Count() > 1) Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
  KeepSorted(list, generation);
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
