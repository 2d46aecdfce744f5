#pragma once
// Each board's lines in the side files (DIALDEX.ADR, DIALDEX.RCH, DIALDEX.SRC) kept with
// the board itself, not with its name: whatever writes the list writes these
// after it, under the same list lock, so a killed board's lines go with it, a
// renamed board's lines move with it, and a board new to the list starts with
// none, whatever a killed board of that name left (its import mark above all).
#include <string>
#include <string_view>
#include <vector>

#include "list/address_book.h"
#include "list/bbs_record.h"
#include "list/reachability.h"
#include "list/source_book.h"

namespace dialdex::list {

class BoardLines {
 public:
  // Both files as they are now (lines that cannot be read are left out).
  explicit BoardLines(std::string dataDir);

  AddressBook& Addresses() { return addresses_; }
  SourceBook& Sources() { return sources_; }

  // A board of `records` (the list as written) renamed from `from` to `to`:
  // its lines move, over any line left at `to`. While another board on the
  // list still has one of the two names, that board keeps its line and the
  // renamed one takes none.
  void Renamed(std::string_view from, std::string_view to, const std::vector<BbsRecord>& records);
  // A board just put on the list under a name no board on it had.
  void NewBoard(std::string_view name);

  // The caller holds the list lock and has written `records`. Each file whose
  // lines changed is replaced, without the lines of boards not on `records`;
  // a file whose lines are as they were is left alone.
  void Save(const std::vector<BbsRecord>& records);

 private:
  std::string dataDir_;
  AddressBook addresses_, addressesRead_;
  ReachabilityBook reachability_, reachabilityRead_;
  SourceBook sources_, sourcesRead_;
};

}  // namespace dialdex::list
