#pragma once
// The in-memory list of DIALDEX.DAT: at most 120 entries, numbered from 1 as
// the page display shows them.
#include <cstdint>
#include <string>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

inline constexpr int kMaxEntries = 120;
inline constexpr int kEntriesPerPage = 10;

struct BbsList {
  std::vector<BbsRecord> entries;  // entries[0] is entry 1

  int Count() const { return static_cast<int>(entries.size()); }
  // No entry may be added to a full list.
  bool Full() const { return Count() >= kMaxEntries; }

  BbsRecord& Entry(int n) { return entries[static_cast<std::size_t>(n - 1)]; }
  const BbsRecord& Entry(int n) const { return entries[static_cast<std::size_t>(n - 1)]; }
};

// Reads prefix + "DIALDEX.DAT" into the list in file order (file errors end
// the program with the run-time error).
void Load(BbsList& list, const std::string& dataDir);
// Load, then Sort over the whole list: the list as the page display shows it.
// The sorted order is kept with the reading it came from, so while the file
// stands unchanged a list that holds that order already is left as it is,
// neither copied nor sorted again.
void LoadSorted(BbsList& list, const std::string& dataDir);
// What Load does with a list file of that many bytes holding more entries
// than the list takes: the refusal on stderr and in the log, exit code 1.
void RefuseOversizeList(const std::string& name, std::int64_t bytes);
// What Load does with records whose texts are not text (a length byte past
// its field's capacity): the file is torn, or holds records of another size
// that happen to fill whole records of this one; it ends the program with the
// read error a torn file gives (100), naming the record and the field.
void RefuseForeignRecords(const std::string& name, const std::vector<BbsRecord>& records);
// Quicksort by name, byte order, over entries lo..hi (16-bit unsigned indices).
void Sort(BbsList& list, std::uint16_t lo, std::uint16_t hi);
// Pages of ten for a number of entries; 0 for a count outside 1..120.
int PagesFor(int entries);
// Rewrites the list file whole from its entries, in order.
void SaveAll(const BbsList& list, const std::string& dataDir);

std::string ListFileName(const std::string& dataDir);

}  // namespace dialdex::list
