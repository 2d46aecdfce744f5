#pragma once
// DIALDEX.ADR: each board's internet address, and whether the entry came in
// by an import, keyed by the board's name as DIALDEX.DAT stores it:
//   NAME <tab> telnet://host[:port] [<tab> imported]
// ("-" for no address). A name that is not on the list has nothing: a
// killed entry's line goes when the kill is written (list/board_lines.h),
// and one left by a list written elsewhere is never shown. Changes take the
// list lock (DIALDEX.LCK), as the list's own changes do, so an address
// cannot end up on another board.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

struct AddressEntry {
  std::string address;    // valid for ParseAddress, or empty
  bool imported = false;  // came in by an import; entries entered here are this board's own
  friend bool operator==(const AddressEntry&, const AddressEntry&) = default;
};

using AddressBook = std::map<std::string, AddressEntry>;  // by CP437 name

struct AddressBookRead {
  AddressBook book;
  std::vector<std::string> problems;  // "DIALDEX.ADR line 3: ..."; such lines are left out
  std::string error;  // the file was too large to read: book is empty (ReadSideFile)
};

std::string AddressFileName(const std::string& dataDir);

AddressBookRead ParseAddressBook(std::string_view text, std::string_view fileName);
std::string AddressBookText(const AddressBook& book);

// Without the lock: the file is always replaced whole.
AddressBookRead LoadAddressBook(const std::string& dataDir);
// The caller holds the list lock. Lines for names not in `records` are
// dropped, as are entries with neither an address nor the import mark.
void SaveAddressBook(const std::string& dataDir, AddressBook book, const std::vector<BbsRecord>& records);

// The address of a board on `records`, empty when none.
std::string AddressFor(const AddressBook& book, const std::vector<BbsRecord>& records, std::string_view name);
// The same from the address file as it stands now.
std::string AddressOnFile(const std::string& dataDir, const std::vector<BbsRecord>& records, std::string_view name);
// Addresses for each record in order (empty for none).
std::vector<std::string> AddressesFor(const AddressBook& book, const std::vector<BbsRecord>& records);

// What Add and Edit call after their own change is written, under a list
// lock of its own (not while the caller holds one): the address of the board
// of that name on the list now ("" removes it). An Add calls it even with no
// address, so that a new board never inherits the line of a killed one of the
// same name not yet dropped; an Edit calls it with the new name and the
// address the entry had, so that a rename keeps it whoever wrote in between. False, with nothing written, when no board of
// that name is on the list, or the address is not valid.
[[nodiscard]] bool SetAddress(const std::string& dataDir, std::string_view name, std::string_view address);
// The same for a board just added here: a line left by a killed board of that
// name goes whole, its import mark too, so the new board is this board's own.
[[nodiscard]] bool SetNewBoardAddress(const std::string& dataDir, std::string_view name, std::string_view address);
// For a writer that renames inside its own lock hold: the board's line moves
// to its new name.
void RenameInBook(AddressBook& book, std::string_view oldName, std::string_view newName);

}  // namespace dialdex::list
