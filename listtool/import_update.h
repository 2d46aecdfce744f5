#pragma once
// import --update: an exported file taken as changes to the entries on file
// by name, without one board's copy overwriting another board's own entries.
#include <string>
#include <vector>

#include "listtool/list_import.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

struct UpdateOutcome {
  std::vector<std::string> lines;  // each change field by field, each refusal, each own entry kept
  std::vector<EntryChange> changes;  // in file order
  int read = 0;
  int added = 0;
  int updated = 0;
  int unchanged = 0;
  int ownKept = 0;  // this board's own entries the file would have changed
  int refused = 0;
  int cut = 0;
};

// Under the list lock, against the list as it is now:
// - an entry not on file by name is added as a plain import adds it;
// - an entry on file that came in by an import (marked in DIALDEX.ADR) takes
//   each field the file gives that differs, reported "name: phone: A -> B";
//   an empty text in the file leaves the field as it is, so a file that
//   lacks a column cannot blank it;
// - an entry entered on this board is never changed: what the file would
//   change is reported only;
// - a change that would give the entry another board's phone number is
//   refused whole;
// - nothing is ever removed.
// The list and DIALDEX.ADR are replaced once each, when anything changed.
UpdateOutcome UpdateEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries);

// "5 entries read: 1 added, 2 updated, 1 unchanged, 1 this board's own (not changed), 0 refused"
std::string UpdateSummary(const UpdateOutcome& outcome);

}  // namespace dialdex::listtool
