#pragma once
// Entries from an exported file added after the list's own, by the rules the
// door's Add and Edit keep.
#include <optional>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

// One entry an import changed, for the sysop log: the entry as it was and as
// it is now, with its addresses.
struct EntryChange {
  list::BbsRecord before, after;
  std::string addressBefore, addressAfter;
};

struct ImportOutcome {
  std::vector<std::string> lines;  // one per entry refused or cut, in file order
  int read = 0;
  int added = 0;    // cut ones included
  int refused = 0;
  int cut = 0;
  int leftOut = 0;      // past the list's room: counted, not one line each
  int notMatching = 0;  // passed over by the choice
};

struct ImportOptions {
  std::string source;  // the entries' source, "" for none named
  std::string match;   // see MatchesChoice
};

// The door's duplicate check for an entry from outside, save that an empty
// phone number is no number: boards reached over the internet often have
// none, and they are not one board for it. An entry number from 1, 0 for none.
int FindImportDuplicate(const std::vector<list::BbsRecord>& records, const list::BbsRecord& candidate,
                        std::optional<list::Field>* shared = nullptr);

// Whether the entry's name, location or software holds `match` (ASCII letter
// case aside); an empty `match` holds for every entry.
bool MatchesChoice(const ParsedEntry& entry, std::string_view match);
// ", 1080 left out (the list holds 120)" and ", 3 not matching", or "".
std::string LeftOutText(int leftOut, int notMatching);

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
// Entries past the list's room are left out, and so are entries that do not
// match the choice; with a source named, the entries added are its own.
ImportOutcome ImportEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries,
                            const ImportOptions& options = {});

// "12 entries read: 10 added (1 of them cut), 2 refused"
std::string ImportSummary(const ImportOutcome& outcome);

}  // namespace dialdex::listtool
