// import --update over a list, an address file and entries made from
// arbitrary bytes (names from a few letters, so that they meet the list's).
//
// Properties: the update never ends the program; afterwards the list is
// sound (check finds nothing), holds at most 120 entries and every entry it
// held before, and each entry entered on this board (no import mark) is
// byte for byte as it was, address line included; the address file reads
// back without a problem; the entries added are the ones the outcome counts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "list/address_book.h"
#include "list/bbs_list.h"
#include "list/board_address.h"
#include "list/duplicate_check.h"
#include "list/record_fields.h"
#include "list/records_on_file.h"
#include "listtool/import_update.h"
#include "listtool/list_check.h"
#include "listtool/parsed_entries.h"
#include "platform/pc/halt.h"

using namespace dialdex;

namespace {

std::string Name(FuzzedDataProvider& in) {
  return std::string("BOARD ") + static_cast<char>('A' + in.ConsumeIntegralInRange(0, 5));
}

// Ten numbers in all, so boards with different names can still share one.
std::string Phone(FuzzedDataProvider& in) { return "555-000" + std::to_string(in.ConsumeIntegralInRange(0, 9)); }

// Gives no address, one of four telnet hosts, one of three ssh hosts, or arbitrary text that may
// or may not parse.
std::string Address(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return {};
    case 1: return "telnet://board" + std::to_string(in.ConsumeIntegralInRange(0, 3)) + ".example.org";
    case 2: return "ssh://10.0.0." + std::to_string(in.ConsumeIntegralInRange(1, 3)) + ":22";
    default: return in.ConsumeRandomLengthString(24);
  }
}

// Takes the first exact match. The pointer goes into the caller's vector, so it holds only until
// that vector changes.
const list::BbsRecord* Find(const std::vector<list::BbsRecord>& records, const std::string& name) {
  for (const list::BbsRecord& r : records)
    if (r.name.Str() == name) return &r;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  test_support::TempDir dir("fuzz");

  list::BbsList list;
  list::AddressBook book;
  for (int n = in.ConsumeIntegralInRange(1, 5); n > 0; --n) {
    list::BbsRecord r;
    r.name.Assign(Name(in));
    r.phone.Assign(Phone(in));
    std::string sysop = in.ConsumeRandomLengthString(10);
    // The whole list, untouched entries included, must come through the list check later, so
    // control bytes are kept out of the starting records.
    std::erase_if(sysop, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    r.sysop.Assign(sysop);
    // A repeated name or a duplicate is dropped, so the list may hold fewer records than were
    // drawn. The names stay unique, which the book's keys and the lookups by name below rely on.
    if (Find(list.entries, r.name.Str()) != nullptr || list::FindDuplicate(list.entries, list.entries.size(), r) != 0)
      continue;
    list.entries.push_back(r);
    const std::string address = Address(in);
    const bool imported = in.ConsumeBool();
    const bool valid = list::ParseAddress(address).address.has_value();
    // Text that does not parse is stored as an empty address, and only when the board is marked
    // imported. With neither a valid address nor the mark the board gets no line in the book.
    if (valid || imported) book[r.name.Str()] = {valid ? address : "", imported};
  }
  list::SaveAll(list, dir.Prefix());
  list::SaveAddressBook(dir.Prefix(), book, list.entries);
  const std::vector<list::BbsRecord> before = list.entries;
  // Read back from the file rather than taken from book, so that a change made by saving is not
  // laid to the update.
  const list::AddressBook bookBefore = list::LoadAddressBook(dir.Prefix()).book;

  std::vector<listtool::ParsedEntry> entries;
  while (in.remaining_bytes() > 0 && entries.size() < 8) {
    listtool::ParsedEntry e;
    e.line = static_cast<int>(entries.size() + 2);
    for (std::size_t f = 0; f < list::kRecordFieldCount; ++f)
      if (in.ConsumeBool()) e.texts[f] = in.ConsumeRandomLengthString(30);
    // This and the next line overwrite what the loop drew with a value from the small pools, so
    // that an entry can meet a board already on the list.
    if (in.ConsumeBool()) e.texts[list::FieldIndex("name")] = Name(in);
    if (in.ConsumeBool()) e.texts[list::FieldIndex("phone")] = Phone(in);
    e.address = Address(in);
    entries.push_back(std::move(e));
  }

  listtool::UpdateOutcome outcome;
  try {
    outcome = listtool::UpdateEntries(dir.Prefix(), entries);
  } catch (const platform::HaltSignal& halt) {
    fuzz::Fail("the update ended the program", std::to_string(halt.code));
  }
  FUZZ_CHECK(outcome.read == static_cast<int>(entries.size()));
  // Not an equality: an entry may be read and still count as none of the three.
  FUZZ_CHECK(outcome.added + outcome.updated + outcome.refused <= outcome.read);

  const std::string bytes = fuzz::ReadFileBytes(dir / "DIALDEX.DAT");
  const std::vector<std::string> problems = listtool::CheckListBytes(bytes, "DIALDEX.DAT");
  FUZZ_CHECK(problems.empty(), problems.front());
  const std::vector<list::BbsRecord> after = list::RecordsOnFile(dir.Prefix());
  FUZZ_CHECK(after.size() <= static_cast<std::size_t>(list::kMaxEntries));
  // The size alone would miss an old entry lost while an uncounted one came in. The loop below
  // closes that gap by looking up each old name.
  FUZZ_CHECK(after.size() == before.size() + static_cast<std::size_t>(outcome.added));
  const list::AddressBookRead bookAfter = list::LoadAddressBook(dir.Prefix());
  FUZZ_CHECK(bookAfter.problems.empty(), bookAfter.problems.front());
  for (const list::BbsRecord& old : before) {
    const list::BbsRecord* now = Find(after, old.name.Str());
    FUZZ_CHECK(now != nullptr, "an entry went: " + old.name.Str());
    const auto mark = bookBefore.find(old.name.Str());
    // An imported entry may be changed by the update, so for it the check ends with its still
    // being there under its name.
    if (mark != bookBefore.end() && mark->second.imported) continue;
    FUZZ_CHECK(*now == old, "this board's own entry changed: " + old.name.Str());
    const auto line = bookAfter.book.find(old.name.Str());
    // Both sides must agree: a board without a line before has none after, and one with a line
    // still has it. This also makes it sound for the next check to dereference line.
    FUZZ_CHECK((mark == bookBefore.end()) == (line == bookAfter.book.end()), "own entry's address line: " + old.name.Str());
    if (mark != bookBefore.end()) FUZZ_CHECK(line->second == mark->second, "own entry's address changed");
  }
  return 0;
}
