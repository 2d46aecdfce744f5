#pragma once
// import --update: an exported file taken as changes to the entries on file
// by name, without one board's copy overwriting another board's own entries,
// and without one source's file changing another source's entries.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "list/source_book.h"
#include "listtool/list_import.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

inline constexpr int kDefaultGoneDays = 14;

struct UpdateOptions {
  // The source the file comes from; "" for the source with no name (what an
  // import before sources had names came from: the plain import mark).
  std::string source;
  // A named source's entries it no longer lists are marked gone, and removed
  // once they have been gone this many days.
  int goneDays = kDefaultGoneDays;
  // Only entries whose name, location or software hold this (letter case
  // aside) are added; "" adds any.
  std::string match;
  std::time_t now = 0;  // 0: the clock
  // What the fetch learnt, kept for the next one (with a named source).
  std::optional<list::SourceState> fetched;
  // The source has not changed since its last read (entries is empty): only
  // its entries gone long enough are removed.
  bool dueRemovalsOnly = false;
};

struct UpdateOutcome {
  std::vector<std::string> lines;  // each change field by field, each refusal, each own entry kept
  // Which of `lines` the log takes as they stand (added, gone, removed,
  // back), in order; an edit it takes whole from `edits`.
  std::vector<std::size_t> logged;
  std::vector<EntryChange> edits;  // each entry edited, in file order
  int read = 0;
  int added = 0;
  int updated = 0;
  int unchanged = 0;
  int ownKept = 0;  // this board's own entries the file would have changed
  int clashes = 0;  // entries another source holds, left as they are
  int refused = 0;
  int cut = 0;
  int leftOut = 0;      // new entries past the list's room
  int notMatching = 0;  // new entries passed over by `match`
  int markedGone = 0;   // entries of the source it no longer lists, marked now
  int removed = 0;      // entries gone for goneDays and more, removed now
  bool written = false;
};

// Under the list lock, against the list as it is now:
// - an entry not on file by name is added as a plain import adds it, marked
//   as the source's, while the list has room (the rest are counted as left
//   out) and when it matches;
// - an entry on file that came from this source takes each field the file
//   gives that differs, reported "name: phone: A -> B"; an empty text in the
//   file leaves the field as it is, so a file that lacks a column cannot
//   blank it. A named source's entry that the file gives under a new name
//   with its phone number is that entry renamed;
// - an entry entered on this board is never changed: what the file would
//   change is reported only; an entry from another source is a clash,
//   reported and left;
// - a change that would give the entry another board's phone number is
//   refused whole;
// - a named source's entries the file no longer lists are marked gone, and
//   removed after goneDays (the list keeps at least one entry); with no name,
//   nothing is ever removed.
// The list and its side files are replaced once each, when anything changed.
UpdateOutcome UpdateEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries,
                            const UpdateOptions& options = {});

// "5 entries read: 1 added, 2 updated, 1 unchanged, 1 this board's own (not changed), 0 refused"
// (clashes, left out, passed over, gone and removed follow when there are any)
std::string UpdateSummary(const UpdateOutcome& outcome);

}  // namespace dialdex::listtool
