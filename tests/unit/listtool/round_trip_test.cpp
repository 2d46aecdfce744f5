// Exported lists read back in give the same file; the text export is the
// door's own text list.
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "list/reachability.h"
#include "listtool/csv_format.h"
#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;
using list::Field;

// Texts the formats must carry: commas, quotes, line-break-free CP437 glyphs
// beyond ASCII (E with acute, shades, sharp s, the blank at FFh), fields at
// their capacity, empty ones, and a caller's name in mixed case.
std::vector<list::BbsRecord> Sample() {
  // Two literals are split after a hex escape because the next letter is itself a hex digit:
  // unsplit, \xE1E and \x90BEC would each be read as one oversized escape.
  list::BbsRecord odd = door::testing::Record(
      {{Field::kName, "CAF\x90 \"DU\" NORD, \xB0\xB1\xDB"},
       {Field::kPhone, "(555)000-0000"},
       {Field::kSysop, "O'BRIEN"},
       {Field::kHours, "9-5\xFF"},
       {Field::kComment1, "\"QUOTED\", AND, COMMAS\"\""},
       {Field::kComment2, "STRA\xE1" "E <B>&AMP;</B>"},
       {Field::kEnteredBy, "Jane de la Cruz"},
       {Field::kLocation, "QU\x90" "BEC"}});
  // Positions matter to the callers: the CSV and JSON tests take the odd record as Sample()[1],
  // and the round trip gives the blank last record a name.
  return {door::testing::ZuluTime(), odd, door::testing::FullFields(), door::testing::MikesPlace(), list::BbsRecord{}};
}

TEST(ListRoundTrip, JsonAndCsvExportsImportIntoAnEmptyListAsTheSameFile) {
  TempDir from;
  std::vector<list::BbsRecord> records = Sample();
  records.back().name.Assign("ONLY A NAME");  // every other text empty
  const std::string bytes = door::testing::Bytes(records);
  door::testing::WriteFile(from.Prefix() + "DIALDEX.DAT", bytes);

  for (const char* format : {"json", "csv"}) {
    SCOPED_TRACE(format);
    const auto exported = RunTool({"export", "--format", format, from.Prefix()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // A new directory for each format, so the import has to create the list file and the first
    // format's result cannot stand in for the second's.
    TempDir to;
    const std::string file = to.Prefix() + "list." + format;
    door::testing::WriteFile(file, exported.out);

    const auto imported = RunTool({"import", file, to.Prefix()});
    EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
    // The blank-looking record must be counted and added as well, since its name is filled in.
    EXPECT_EQ(imported.out, "5 entries read: 5 added, 0 refused\n");
    // Compared whole; printed, 1855 bytes would only bury the failure.
    EXPECT_TRUE(door::testing::ReadFile(to.Prefix() + "DIALDEX.DAT") == bytes) << "the list file differs";
  }
}

TEST(ListRoundTrip, CsvIsRfc4180WithAHeaderAndCrLf) {
  TempDir dir;
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({Sample()[1]}));
  const auto run = RunTool({"export", "--format", "csv", dir.Prefix()});
  ASSERT_EQ(run.code, 0);
  // Just the cells with commas or quotes are quoted, with inner quotes doubled. COMMENT1 therefore
  // opens with three quotes, one to open the cell and two for its own first, and ends with five,
  // four for its last two and one to close. The apostrophe in O'BRIEN needs nothing, and byte FFh
  // comes out as U+00A0.
  EXPECT_EQ(run.out,
            "name,phone,baud,storage,sysop,software,location,hours,network,netNumber,comment1,comment2,enteredBy\r\n"
            "\"CAFÉ \"\"DU\"\" NORD, ░▒█\",(555)000-0000,,,O'BRIEN,,QUÉBEC,9-5\u00A0,,,"
            "\"\"\"QUOTED\"\", AND, COMMAS\"\"\"\"\",STRAßE <B>&AMP;</B>,Jane de la Cruz\r\n");
}

TEST(ListRoundTrip, JsonHasTheFieldNamesInOrderAndUtf8Texts) {
  TempDir dir;
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({Sample()[1]}));
  const auto run = RunTool({"export", "--format", "json", dir.Prefix()});
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run.out, R"([
  {
    "name": "CAFÉ \"DU\" NORD, ░▒█",
    "phone": "(555)000-0000",
    "baud": "",
    "storage": "",
    "sysop": "O'BRIEN",
    "software": "",
    "location": "QUÉBEC",
    "hours": "9-5 ",
    "network": "",
    "netNumber": "",
    "comment1": "\"QUOTED\", AND, COMMAS\"\"",
    "comment2": "STRAßE <B>&AMP;</B>",
    "enteredBy": "Jane de la Cruz"
  }
]
)");
}

// Cells a spreadsheet would run as formulas, and cells that only look like
// what the export makes of them.
TEST(ListRoundTrip, CsvCellsThatASpreadsheetWouldRunGetAQuoteMarkThatImportTakesOff) {
  // A mark is added when the first character after any leading single quotes is =, +, -, @, tab or
  // CR. Cells that already look marked get one more, so that taking one off restores them:
  // '=ALREADY MARKED is written with two and read back with one. 'PLAIN QUOTE and a lone quote
  // have no such character after the quotes and stay as they are, as does 9-5, where the minus is
  // not in front.
  const struct {
    std::string cell, written;
  } cases[] = {{"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
               {"+CMD|' /C calc'!A0", "'+CMD|' /C calc'!A0"},
               {"-2+3", "'-2+3"},
               {"@SUM(A1)", "'@SUM(A1)"},
               {"\tTAB", "'\tTAB"},
               {"\rCR", "'\rCR"},
               {"'=ALREADY MARKED", "''=ALREADY MARKED"},
               {"''+TWO MARKS", "'''+TWO MARKS"},
               {"'PLAIN QUOTE", "'PLAIN QUOTE"},
               {"'", "'"},
               {"''", "''"},
               {"O'BRIEN", "O'BRIEN"},
               {"9-5", "9-5"},
               {"", ""}};
  // Checks both directions for each pair, since an import undoes an export only if the two
  // functions are exact inverses on these cells.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(FormulaSafeCell(c.cell), c.written);
    EXPECT_EQ(CellFromCsv(c.written), c.cell);
  }
  // What another program wrote with a mark is read without it.
  EXPECT_EQ(CellFromCsv("'=1+1"), "=1+1");
}

TEST(ListRoundTrip, ACsvExportOfFormulaLikeFieldsImportsAsTheSameFile) {
  TempDir from;
  // Mixes fields that need a mark, fields that already seem to have one or two, and 'QUOTED, which
  // must come back with its own quote still on.
  const std::string bytes = door::testing::Bytes({door::testing::Record({{Field::kName, "=HYPERLINK(\"EVIL\")"},
                                                                         {Field::kPhone, "+1 555 000"},
                                                                         {Field::kSysop, "'=SYSOP"},
                                                                         {Field::kHours, "-ALL"},
                                                                         {Field::kComment1, "@NOTE"},
                                                                         {Field::kComment2, "''@NOTE"},
                                                                         {Field::kLocation, "'QUOTED"}})});
  door::testing::WriteFile(from.Prefix() + "DIALDEX.DAT", bytes);
  const auto exported = RunTool({"export", "--format", "csv", from.Prefix()});
  ASSERT_EQ(exported.code, 0) << exported.err;
  // The mark goes on before the CSV quoting, so in the name it stands inside the double quotes.
  // The leading line break ties the match to the start of the row after the header. Location comes
  // before hours in the columns, hence 'QUOTED ahead of '-ALL.
  EXPECT_NE(exported.out.find("\r\n\"'=HYPERLINK(\"\"EVIL\"\")\",'+1 555 000,,,''=SYSOP,,'QUOTED,'-ALL,,,'@NOTE,'''@NOTE,"),
            std::string::npos)
      << exported.out;
  TempDir to;
  door::testing::WriteFile(to.Prefix() + "list.csv", exported.out);
  const auto imported = RunTool({"import", to.Prefix() + "list.csv", to.Prefix()});
  EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
  EXPECT_TRUE(door::testing::ReadFile(to.Prefix() + "DIALDEX.DAT") == bytes) << "the list file differs";
}

TEST(ListRoundTrip, TextExportIsTheDoorsTextListInFileOrder) {
  TempDir dir;
  // Zulu, Alpha, Mike is not alphabetical, so an export that sorted its entries would fail the
  // comparison.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({door::testing::ZuluTime(), door::testing::AlphaCentral(),
                                                 door::testing::MikesPlace()}));
  // No --format is given: the text list is the default. The board name is passed explicitly so
  // that the result can match a fixed file.
  const auto run = RunTool({"export", "--board-name", "TEST BOARD", dir.Prefix()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, door::testing::Fixture("three.txt"));
}

}  // namespace
}  // namespace dialdex::listtool

namespace dialdex::listtool {
namespace {

// The feed: each board with an address carries what the probes found, after
// its old keys; an import of the feed takes the entries and passes the
// status over.
TEST(JsonFeed, CarriesStatusLastSeenAndUptimeAndImportsBack) {
  TempDir dir;
  // Four boards for four cases: UP and DOWN have been probed, NEW has an address but no probe
  // results, and MODEM has no address.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({door::testing::Named("UP", "1"), door::testing::Named("DOWN", "2"),
                                                 door::testing::Named("NEW", "3"), door::testing::Named("MODEM", "4")}));
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "UP\ttelnet://up.example\r\nDOWN\tssh://down.example\r\nNEW\trlogin://new.example\r\n");
  // Taken from the clock because the uptimes cover the days up to the present; the histories below
  // therefore end today.
  const std::time_t now = std::time(nullptr);
  const std::string stamp = list::FormatUtc(now), today = list::FormatDate(now);
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH", "UP\t" + stamp + "\t" + stamp + "\t-\t0\t\r\nDOWN\t" + stamp +
                                                             "\t2026-01-01T00:00:00Z\t" + stamp + "\t1\t\r\n");
  // After the first and last day comes one letter a day, oldest first. UP has a single D followed
  // by nine U, and DOWN ends in a D.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.HIS",
                           "UP\t2026-01-02\t" + today + "\tDUUUUUUUUU\r\nDOWN\t2026-01-01\t" + today + "\tUUD\r\n");
  const auto run = RunTool({"export", "--format", "json", dir.Prefix()});
  ASSERT_EQ(run.code, 0) << run.err;
  // ordered_json keeps the keys as they stand in the text; the plain json type would sort them and
  // hide a wrong order.
  const nlohmann::ordered_json feed = nlohmann::ordered_json::parse(run.out);
  ASSERT_EQ(feed.size(), 4u);
  const nlohmann::ordered_json& up = feed[0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : up.items()) keys.push_back(key);
  // 13 list fields, the address and 7 status keys.
  ASSERT_EQ(keys.size(), 21u);
  EXPECT_EQ(keys[0], "name");
  EXPECT_EQ(keys[13], "address");
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 14, keys.end()),
            (std::vector<std::string>{"status", "lastSeen", "lastChecked", "uptime7", "uptime30", "daysUpInARow",
                                      "firstSeen"}));
  EXPECT_EQ(up["status"], "up");
  EXPECT_EQ(up["lastSeen"], stamp);
  // The last seven letters are U, which gives 100. Over 30 days just the ten recorded ones count,
  // so 9 of 10 gives 90, and the run since the D is 9.
  EXPECT_EQ(up["uptime7"], 100);
  EXPECT_EQ(up["uptime30"], 90);
  EXPECT_EQ(up["daysUpInARow"], 9);
  EXPECT_EQ(up["firstSeen"], "2026-01-02");
  EXPECT_EQ(feed[1]["status"], "down");
  EXPECT_EQ(feed[1]["lastSeen"], "2026-01-01T00:00:00Z");
  // 2 of 3 days is 66.7, rounded to 67; the D at the end puts the current run at 0.
  EXPECT_EQ(feed[1]["uptime30"], 67);
  EXPECT_EQ(feed[1]["daysUpInARow"], 0);
  // Without probe results the status keys are still there, with null where nothing is known.
  EXPECT_EQ(feed[2]["status"], "unknown");
  EXPECT_TRUE(feed[2]["lastSeen"].is_null());
  EXPECT_TRUE(feed[2]["uptime7"].is_null());
  EXPECT_FALSE(feed[3].contains("status")) << "a board without an address exports as it always has";

  TempDir other;
  // The target already holds OLD, so the feed's entries are added to a list in use.
  door::testing::WriteFile(other.Prefix() + "DIALDEX.DAT", door::testing::Bytes({door::testing::Named("OLD", "9")}));
  // "-" reads the import from standard input, here the feed exactly as exported, status keys
  // included.
  const auto imported = RunTool({"import", "-", other.Prefix()}, run.out);
  EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
  EXPECT_NE(imported.out.find("4 entries read: 4 added"), std::string::npos) << imported.out;
}

}  // namespace
}  // namespace dialdex::listtool
