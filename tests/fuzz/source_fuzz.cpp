// A followed source's list over arbitrary bytes: the first byte picks the
// reader (the list's JSON or the guide's CSV), the rest is what the source
// served.
//
// Properties: neither reader crashes; whatever is read, an update from source
// alpha (removals carried at once) leaves this board's own entry and beta's
// entry byte for byte where they were, a list that check finds sound of at
// most 120 entries, side files the tools read without a problem, and every
// entry alpha holds marked imported.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "list/address_book.h"
#include "list/bbs_record.h"
#include "list/records_on_file.h"
#include "list/source_book.h"
#include "listtool/guide_csv.h"
#include "listtool/import_update.h"
#include "listtool/json_format.h"
#include "listtool/list_check.h"
#include "platform/pc/halt.h"
#include "support/temp_dir.h"

using namespace dialdex;

namespace {

list::BbsRecord Board(const char* name, const char* phone) {
  list::BbsRecord r;
  r.name.Assign(name);
  r.phone.Assign(phone);
  return r;
}

std::string RecordBytes(const list::BbsRecord& r) { return std::string(reinterpret_cast<const char*>(&r), list::kBbsRecordSize); }

void CheckUpdate(const std::vector<listtool::ParsedEntry>& entries) {
  test_support::TempDir dir("fuzz");
  const std::string own = RecordBytes(Board("OWN BOARD", "(555)000-0000"));
  const std::string theirs = RecordBytes(Board("BETA ONE", "(555)000-0002"));
  fuzz::WriteFileBytes(dir / "DIALDEX.DAT", own + RecordBytes(Board("ALPHA ONE", "(555)000-0001")) + theirs);
  fuzz::WriteFileBytes(dir / "DIALDEX.ADR", "ALPHA ONE\t-\timported\r\nBETA ONE\t-\timported\r\n");
  fuzz::WriteFileBytes(dir / "DIALDEX.SRC", "board\tALPHA ONE\talpha\t-\t-\r\nboard\tBETA ONE\tbeta\t-\t-\r\n");
  listtool::UpdateOptions options;
  options.source = "alpha";
  options.goneDays = 0;
  try {
    (void)listtool::UpdateEntries(dir.Prefix(), entries, options);
  } catch (const platform::HaltSignal& halt) {
    fuzz::Fail("the update ended the program", std::to_string(halt.code));
  }
  const std::string after = fuzz::ReadFileBytes(dir / "DIALDEX.DAT");
  FUZZ_CHECK(after.compare(0, own.size(), own) == 0);
  FUZZ_CHECK(after.find(theirs) != std::string::npos && after.find(theirs) % list::kBbsRecordSize == 0);
  FUZZ_CHECK(after.size() <= 120 * list::kBbsRecordSize);
  const std::vector<std::string> problems = listtool::CheckListBytes(after, "DIALDEX.DAT");
  FUZZ_CHECK(problems.empty(), problems.front());
  const list::AddressBookRead addresses = list::LoadAddressBook(dir.Prefix());
  FUZZ_CHECK(addresses.problems.empty(), addresses.problems.front());
  const list::SourceBookRead sources = list::LoadSourceBook(dir.Prefix());
  FUZZ_CHECK(sources.problems.empty(), sources.problems.front());
  FUZZ_CHECK(sources.book.boards.at("BETA ONE").source == "beta");
  for (const auto& [name, mark] : sources.book.boards) {
    const auto a = addresses.book.find(name);
    FUZZ_CHECK(a != addresses.book.end() && a->second.imported, name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const listtool::ParsedEntries parsed =
      (data[0] & 1) != 0 ? listtool::EntriesFromGuideCsv(text) : listtool::EntriesFromJson(text);
  if (parsed.error.empty()) CheckUpdate(parsed.entries);
  return 0;
}
