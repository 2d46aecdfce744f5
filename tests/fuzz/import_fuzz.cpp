// dialdex-list's readers over arbitrary bytes: the CSV and JSON import
// formats, then the import itself and the check of what it wrote.
//
// Properties: the CSV reader either refuses the text or gives rows that the
// writer's quoting turns back into the same rows; neither format reader
// crashes; whatever either accepts, imported into a list, leaves a list that
// check finds sound, of at most 120 entries, holding the list's own entries
// first, each name once and in its normal form; an update with the same
// entries then changes nothing of the list's own entry.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "list/bbs_record.h"
#include "list/entry_name.h"
#include "listtool/csv_format.h"
#include "listtool/csv_reader.h"
#include "listtool/import_update.h"
#include "listtool/json_format.h"
#include "listtool/list_check.h"
#include "listtool/list_import.h"
#include "platform/pc/halt.h"
#include "support/temp_dir.h"

using namespace dialdex;

namespace {

std::string Quoted(const std::string& field) {
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Rewrite(const listtool::CsvParse& csv) {
  std::string out;
  for (const listtool::CsvRow& row : csv.rows) {
    for (std::size_t i = 0; i < row.fields.size(); ++i) out += (i ? "," : "") + Quoted(row.fields[i]);
    out += "\r\n";
  }
  return out;
}

void CheckCsvRoundTrip(std::string_view text) {
  const listtool::CsvParse first = listtool::ParseCsv(text);
  if (!first.error.empty()) return;
  const listtool::CsvParse second = listtool::ParseCsv(Rewrite(first));
  FUZZ_CHECK(second.error.empty(), second.error);
  FUZZ_CHECK(second.rows.size() == first.rows.size());
  for (std::size_t r = 0; r < first.rows.size(); ++r) FUZZ_CHECK(second.rows[r].fields == first.rows[r].fields);
}

// No two entries read as one name, and an update with the same entries
// leaves the list's own entry as it was.
void CheckNamesAndUpdate(const std::string& prefix, const std::vector<listtool::ParsedEntry>& entries,
                         const std::string& own) {
  auto names = [&] {
    const std::string bytes = fuzz::ReadFileBytes(prefix + "DIALDEX.DAT");
    std::set<std::string> seen;
    for (std::size_t at = 0; at + list::kBbsRecordSize <= bytes.size(); at += list::kBbsRecordSize) {
      list::BbsRecord r;
      std::memcpy(&r, bytes.data() + at, list::kBbsRecordSize);
      FUZZ_CHECK(r.name.Str() == list::NormalName(r.name.Str()), r.name.Str());
      FUZZ_CHECK(seen.insert(r.name.Str()).second, r.name.Str());
    }
    return bytes;
  };
  names();
  try {
    (void)listtool::UpdateEntries(prefix, entries);
  } catch (const platform::HaltSignal& halt) {
    fuzz::Fail("import --update ended the program", std::to_string(halt.code));
  }
  FUZZ_CHECK(names().compare(0, own.size(), own) == 0);
}

void CheckImport(const std::vector<listtool::ParsedEntry>& entries) {
  test_support::TempDir dir("fuzz");
  list::BbsRecord own;
  own.name.Assign("OWN BOARD");
  own.phone.Assign("(555)000-0000");
  const std::string before(reinterpret_cast<const char*>(&own), list::kBbsRecordSize);
  fuzz::WriteFileBytes(dir / "DIALDEX.DAT", before);
  try {
    const listtool::ImportOutcome outcome = listtool::ImportEntries(dir.Prefix(), entries);
    FUZZ_CHECK(outcome.added + outcome.refused + outcome.leftOut + outcome.notMatching == outcome.read);
  } catch (const platform::HaltSignal& halt) {
    fuzz::Fail("import ended the program", std::to_string(halt.code));
  }
  const std::string after = fuzz::ReadFileBytes(dir / "DIALDEX.DAT");
  FUZZ_CHECK(after.compare(0, before.size(), before) == 0);
  FUZZ_CHECK(after.size() <= 120 * list::kBbsRecordSize);
  const std::vector<std::string> problems = listtool::CheckListBytes(after, "DIALDEX.DAT");
  FUZZ_CHECK(problems.empty(), problems.front());
  CheckNamesAndUpdate(dir.Prefix(), entries, before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckCsvRoundTrip(text);
  for (const listtool::ParsedEntries& parsed : {listtool::EntriesFromCsv(text), listtool::EntriesFromJson(text)}) {
    if (parsed.error.empty() && !parsed.entries.empty()) CheckImport(parsed.entries);
  }
  return 0;
}
