// The field table is the one list of the record's fields: each of them has to
// count when an edit or a kill checks its entry against the file, go out in
// every export and come back in every import. Each case runs once per row, so
// a field the table or a walk over it leaves out fails here by name.
#include "list/record_fields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "list/bbs_list.h"
#include "list/list_lock.h"
#include "list/text_list.h"
#include "listtool/csv_format.h"
#include "listtool/html_page.h"
#include "listtool/json_format.h"
#include "listtool/list_import.h"
#include "support/temp_dir.h"

namespace dialdex::list {
namespace {

using test_support::TempDir;

// A text of its own for each field ("X00X" ... "X12X"): short enough for the
// narrowest field, upper case as the form stores it, no field's a part of another's.
std::string Marker(std::size_t field, char tag = 'X') {
  return std::string(1, tag) + (field < 10 ? "0" : "") + std::to_string(field) + tag;
}

BbsRecord Marked(char tag) {
  BbsRecord r;
  for (std::size_t i = 0; i < kRecordFieldCount; ++i) RecordFields()[i].set(r, Marker(i, tag));
  return r;
}

std::vector<BbsRecord> OnFile(const std::string& dataDir) {
  BbsList list;
  Load(list, dataDir);
  return list.entries;
}

bool Holds(const std::vector<BbsRecord>& records, const BbsRecord& r) {
  return std::find(records.begin(), records.end(), r) != records.end();
}

// The markers need no quoting: a plain split is enough.
std::vector<std::vector<std::string>> CsvLines(const std::string& csv) {
  std::vector<std::vector<std::string>> lines;
  for (std::size_t at = 0; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    std::vector<std::string>& cells = lines.emplace_back();
    for (std::size_t c = at;;) {
      const std::size_t comma = std::min(csv.find(',', c), end);
      cells.push_back(csv.substr(c, comma - c));
      if (comma == end) break;
      c = comma + 1;
    }
    at = end + 2;
  }
  return lines;
}

TEST(FieldTable, EachFieldHasItsOwnBytesOfTheRecord) {
  for (const RecordField& field : RecordFields()) {
    SCOPED_TRACE(field.key);
    const BbsRecord empty;
    BbsRecord r;
    field.set(r, std::string(field.capacity, 'Z'));
    EXPECT_EQ(field.get(r), std::string(field.capacity, 'Z'));
    const auto* a = reinterpret_cast<const unsigned char*>(&empty);
    const auto* b = reinterpret_cast<const unsigned char*>(&r);
    for (std::size_t at = 0; at < kBbsRecordSize; ++at) {
      const bool inside = at >= field.offset && at <= field.offset + field.capacity;
      if (!inside) {
        EXPECT_EQ(a[at], b[at]) << "byte " << at;
      }
    }
  }
}

// Another node changes one field of an entry this node shows: the kill of
// that entry is refused, and an edit of another entry keeps the change.
TEST(FieldTable, EveryFieldCountsWhenAnEditOrAKillChecksItsEntry) {
  for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
    const RecordField& field = RecordFields()[i];
    SCOPED_TRACE(field.key);
    TempDir dir;
    const BbsRecord a = Marked('A'), b = Marked('B');
    BbsList shown;
    shown.entries = {a, b};
    SaveAll(shown, dir.Prefix());

    BbsList elsewhere = shown;
    field.set(elsewhere.Entry(1), "CHANGED");
    SaveAll(elsewhere, dir.Prefix());

    EXPECT_FALSE(KillMatching(dir.Prefix(), shown, 1)) << "killed an entry another node changed";
    BbsRecord edited = b;
    edited.sysop.Assign(field.id == Field::kSysop ? "EDITED" : "EDITED TOO");
    ASSERT_TRUE(ReplaceMatching(dir.Prefix(), b, edited, shown));
    const std::vector<BbsRecord> now = OnFile(dir.Prefix());
    EXPECT_TRUE(Holds(now, elsewhere.Entry(1))) << "the other node's change is lost";
    EXPECT_TRUE(Holds(now, edited));
  }
}

TEST(FieldTable, EveryFieldGoesOutInEachExport) {
  const BbsRecord r = Marked('X');
  const nlohmann::json json = nlohmann::json::parse(listtool::ListToJson({r}));
  const std::vector<std::vector<std::string>> csv = CsvLines(listtool::ListToCsv({r}));
  ASSERT_EQ(csv.size(), 2u);
  const std::vector<std::string>& head = csv[0];
  const std::vector<std::string>& row = csv[1];
  const std::string html = listtool::ListToHtml({r}, "BOARD");
  const std::string text = BuildTextList({r}, "BOARD");
  for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
    const RecordField& field = RecordFields()[i];
    SCOPED_TRACE(field.key);
    EXPECT_EQ(json.at(0).value(std::string(field.key), std::string()), Marker(i));
    // The row holds its text in the column the header names it.
    const auto column = std::find(head.begin(), head.end(), field.key) - head.begin();
    ASSERT_LT(column, head.size()) << "no column " << field.key;
    EXPECT_EQ(row[column], Marker(i));
    EXPECT_NE(html.find(">" + Marker(i) + "<"), std::string::npos);
    EXPECT_NE(text.find(std::string(field.textLabel) + Marker(i) + "\r\n"), std::string::npos);
  }
}

TEST(FieldTable, EveryFieldComesBackInEachImport) {
  const BbsRecord r = Marked('X');
  for (const auto& [format, parsed] : {std::pair{"json", listtool::EntriesFromJson(listtool::ListToJson({r}))},
                                      std::pair{"csv", listtool::EntriesFromCsv(listtool::ListToCsv({r}))}}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.entries.size(), 1u);
    TempDir dir;
    const listtool::ImportOutcome outcome = listtool::ImportEntries(dir.Prefix(), parsed.entries);
    ASSERT_EQ(outcome.added, 1);
    const std::vector<BbsRecord> now = OnFile(dir.Prefix());
    ASSERT_EQ(now.size(), 1u);
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
      SCOPED_TRACE(RecordFields()[i].key);
      EXPECT_EQ(parsed.entries[0].texts[i], Marker(i));
      EXPECT_EQ(RecordFields()[i].get(now[0]), Marker(i));
    }
  }
}

}  // namespace
}  // namespace dialdex::list
