#pragma once
// Entries from an exported file added after the list's own, by the rules the
// door's Add and Edit keep.
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

// One entry an import added or changed, for the sysop log: the entry as it
// was (nothing for one added) and as it is now, with its addresses.
struct EntryChange {
  bool added = false;
  list::BbsRecord before, after;
  std::string addressBefore, addressAfter;
};

struct ImportOutcome {
  std::vector<std::string> lines;  // one per entry refused or cut, in file order
  std::vector<EntryChange> changes;  // the entries added, in file order
  int read = 0;
  int added = 0;    // cut ones included
  int refused = 0;
  int cut = 0;
};

// An entry made ready for the list: its texts as the form stores them.
struct PreparedEntry {
  list::BbsRecord record;
  std::string address;  // valid, or empty
  std::string refusal;  // set when the entry cannot go in whatever the list holds
  std::string cuts;     // "comment1 from 68 to 65 characters, ..."
};
PreparedEntry PrepareEntry(const ParsedEntry& entry);
// "entry 3 (line 4) \"NAME\"" for the report lines.
std::string EntryLabel(const ParsedEntry& entry, int number);

// Each entry: its texts into CP437 (a character CP437 cannot hold refuses
// the entry), upper-cased as the entry form stores them (enteredBy kept as
// given, the name in its normal form), each cut to its field's capacity;
// refused when it has no name or its address is not valid, when its name
// (as NormalName reads it) or phone is on file already (earlier entries of
// the same file included), or when the list holds 120. Under the list lock the file is
// read as it is now and replaced once, when anything was added; the entries
// added are marked imported in DIALDEX.ADR, with their addresses. A missing
// list file counts as an empty list. File errors end the program with their
// run-time error.
ImportOutcome ImportEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries);

// "12 entries read: 10 added (1 of them cut), 2 refused"
std::string ImportSummary(const ImportOutcome& outcome);

}  // namespace dialdex::listtool
