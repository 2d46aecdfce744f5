// Sources: what one source's list may change on a board that follows several,
// how its removals are carried, and how a source and the guide's CSV are read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "list/address_book.h"
#include "list/board_lines.h"
#include "list/records_on_file.h"
#include "list/source_book.h"
#include "listtool/guide_csv.h"
#include "listtool/import_update.h"
#include "listtool/json_format.h"
#include "listtool/source_sync.h"
#include "support/temp_dir.h"
#include "unit/door/record_helpers.h"

namespace dialdex::listtool {
namespace {

using door::testing::Bytes;
using door::testing::Named;
using list::BbsRecord;

// Seconds in a day; kNow is a midnight, so kNow + 13 * kDay is midnight thirteen days later.
constexpr std::time_t kDay = 24 * 60 * 60;
constexpr std::time_t kNow = 1798761600;  // 2027-01-01

// A missing file reads as "", just like an empty one, so comparing with "" does not tell whether a
// file was emptied or removed.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary: it is closed, and so flushed, at the end of the statement, and the
// code under test can open the file straight after.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> Names(const std::string& prefix) {
  std::vector<std::string> names;
  for (const BbsRecord& r : list::RecordsOnFile(prefix)) names.push_back(r.name.Str());
  return names;
}

// OURS entered here; OLD by an import before sources had names; A1 and A2
// alpha's; B1 beta's.
class Sources : public ::testing::Test {
 protected:
  // Tests call this again to start over in the same directory. It rewrites these three files and
  // no others, so a side file a test adds, such as DIALDEX.RCH, outlives the call.
  void SetUp() override {
    WriteAll(dir_ / "DIALDEX.DAT", Bytes({Named("OURS", "1"), Named("OLD", "2"), Named("A1", "3"), Named("A2", "4"),
                                          Named("B1", "5")}));
    // Who owns a board follows from two files: OURS has no line here and so was entered by hand,
    // while OLD has one here but none in DIALDEX.SRC, an import without a named source.
    WriteAll(dir_ / "DIALDEX.ADR", "A1\t-\timported\r\nA2\t-\timported\r\nB1\t-\timported\r\nOLD\t-\timported\r\n");
    WriteAll(dir_ / "DIALDEX.SRC", "board\tA1\talpha\t-\t-\r\nboard\tA2\talpha\t-\t-\r\nboard\tB1\tbeta\t-\t-\r\n");
  }
  // Runs one update of the list on disk, as the source's list arriving at the time `now`. State
  // passes from one call to the next only through the files, so calls in a row play successive
  // days.
  UpdateOutcome Update(const std::string& json, const std::string& source, std::time_t now = kNow, int goneDays = 14) {
    const ParsedEntries parsed = EntriesFromJson(json);
    // EXPECT, since ASSERT returns without a value and does not compile in a function that returns
    // one.
    EXPECT_EQ(parsed.error, "");
    UpdateOptions o;
    o.source = source;
    o.now = now;
    o.goneDays = goneDays;
    return UpdateEntries(dir_.Prefix(), parsed.entries, o);
  }
  list::SourceBook Book() { return list::LoadSourceBook(dir_.Prefix()).book; }

  test_support::TempDir dir_{"sources"};
};

TEST_F(Sources, EachSourceChangesOnlyItsOwnEntries) {
  // Lists all five boards with a changed sysop, so a board whose sysop stays blank was held back
  // by the ownership rule and not by being absent.
  const std::string all = R"([{"name":"OURS","sysop":"X"},{"name":"OLD","sysop":"X"},{"name":"A1","sysop":"X"},)"
                          R"({"name":"A2","sysop":"X"},{"name":"B1","sysop":"X"}])";
  struct Case {
    std::string source;
    // The names each source may change. The empty source stands for imports without a name and so
    // owns OLD; gamma owns nothing.
    std::vector<std::string> changed;
  } cases[] = {{"alpha", {"A1", "A2"}}, {"beta", {"B1"}}, {"", {"OLD"}}, {"gamma", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Undoes the previous round; without it the sysop alpha wrote to A1 and A2 would still be
    // there when beta is checked.
    SetUp();
    const UpdateOutcome o = Update(all, c.source);
    EXPECT_EQ(o.updated, static_cast<int>(c.changed.size()));
    EXPECT_EQ(o.ownKept, 1);                                    // OURS, reported only
    // Four of the five boards are imported, and those the source does not own clash: 4 - 2 = 2 for
    // alpha, 4 - 1 = 3 for beta, 4 - 0 = 4 for gamma.
    EXPECT_EQ(o.clashes, 4 - static_cast<int>(c.changed.size()));  // the other sources' entries
    for (const BbsRecord& r : list::RecordsOnFile(dir_.Prefix())) {
      const bool mine = std::find(c.changed.begin(), c.changed.end(), r.name.Str()) != c.changed.end();
      EXPECT_EQ(r.sysop.Str(), mine ? "X" : "") << r.name.Str();
    }
    // Every board is listed in each round, so there is nothing to mark.
    EXPECT_EQ(o.markedGone, 0);
  }
}

TEST_F(Sources, WhatASourceNoLongerListsIsMarkedThenRemoved) {
  // A2 left alpha: marked, kept for its days, then removed; B1 (beta's),
  // OURS and OLD, which alpha never listed either, are never touched.
  UpdateOutcome o = Update(R"([{"name":"A1"}])", "alpha");
  EXPECT_EQ(o.markedGone, 1);
  EXPECT_EQ(o.removed, 0);
  EXPECT_EQ(Book().boards.at("A2").goneSince, kNow);
  // Day 13 of 14: A2 is still missing, but is neither marked a second time nor removed yet.
  o = Update(R"([{"name":"A1"}])", "alpha", kNow + 13 * kDay);
  EXPECT_EQ(o.markedGone + o.removed, 0);
  // Were the date moved on by each run, a source read daily would never reach the end of the
  // fourteen days.
  EXPECT_EQ(Book().boards.at("A2").goneSince, kNow);  // the first date stays
  // The limit is inclusive: removal comes when exactly 14 days have passed since the mark.
  o = Update(R"([{"name":"A1"}])", "alpha", kNow + 14 * kDay);
  EXPECT_EQ(o.removed, 1);
  EXPECT_EQ(Names(dir_.Prefix()), (std::vector<std::string>{"OURS", "OLD", "A1", "B1"}));
  // The side files must lose their lines along with the record, or a later board of the same name
  // would inherit them.
  EXPECT_FALSE(Book().boards.contains("A2"));
  EXPECT_FALSE(list::LoadAddressBook(dir_.Prefix()).book.contains("A2"));

  // Listed again before its time: no longer gone.
  SetUp();
  (void)Update(R"([{"name":"A1"}])", "alpha");
  o = Update(R"([{"name":"A1"},{"name":"A2"}])", "alpha", kNow + kDay);
  // Zero means not marked; `seen` takes the time of the run that found the board again.
  EXPECT_EQ(Book().boards.at("A2").goneSince, 0);
  EXPECT_EQ(Book().boards.at("A2").seen, kNow + kDay);
  // `logged` holds indexes into `lines`, so its last element leads to the last logged text. The
  // entry number counts the source's entries from 1, making A2 entry 2.
  EXPECT_EQ(o.lines.at(o.logged.back()), "entry 2 \"A2\": listed again, no longer marked gone");

  // An empty source with nothing but its entries on the list: the last stays.
  WriteAll(dir_ / "DIALDEX.DAT", Bytes({Named("A1", "3")}));
  // DIALDEX.SRC still gives A1 to alpha from the step before, so A1 is missing from its own source
  // here and stays only as the last record.
  o = Update("[]", "alpha", kNow, 0);
  EXPECT_EQ(o.removed, 0);
  EXPECT_EQ(Names(dir_.Prefix()), (std::vector<std::string>{"A1"}));
}

TEST_F(Sources, ARenameInTheSourceFollowsByPhoneAndKeepsTheLines) {
  // SetUp writes no such file; this line is here to show that a rename carries it along.
  WriteAll(dir_ / "DIALDEX.RCH", "A2\t-\t-\t-\t0\t\r\n");
  const UpdateOutcome o = Update(R"([{"name":"A1","phone":"3"},{"name":"A TWO","phone":"4"}])", "alpha");
  // A1 arrives with the name and phone it already has and does not count; the one update is A2
  // becoming A TWO, matched by phone 4.
  EXPECT_EQ(o.updated, 1);
  EXPECT_EQ(o.markedGone, 0);
  // The renamed record keeps its place, fourth in the list, instead of being removed and added at
  // the end.
  EXPECT_EQ(Names(dir_.Prefix()), (std::vector<std::string>{"OURS", "OLD", "A1", "A TWO", "B1"}));
  EXPECT_EQ(Book().boards.at("A TWO").source, "alpha");
  EXPECT_TRUE(list::LoadAddressBook(dir_.Prefix()).book.at("A TWO").imported);
  EXPECT_TRUE(ReadAll(dir_ / "DIALDEX.RCH").starts_with("A TWO\t"));
  // Another source's phone number is no rename: refused as ever.
  EXPECT_EQ(Update(R"([{"name":"B ONE","phone":"5"}])", "alpha").refused, 1);
}

TEST_F(Sources, ABoardLineOutlivesNeitherItsBoardNorItsImportMark) {
  // A killed A1, a B1 the door has made its own (mark gone): their lines go
  // with the next write of the list's side files.
  list::BoardLines lines(dir_.Prefix());
  // Dropping the address line takes away the import mark while B1 itself stays on the list.
  lines.Addresses().erase("B1");
  lines.Save(list::RecordsOnFile(dir_.Prefix()));
  std::vector<BbsRecord> records = list::RecordsOnFile(dir_.Prefix());
  // Index 2 is A1, after OURS and OLD. Only this copy is changed; Save judges by the records it is
  // handed, not by DIALDEX.DAT.
  records.erase(records.begin() + 2);
  lines.Save(records);
  EXPECT_EQ(ReadAll(dir_ / "DIALDEX.SRC"), "board\tA2\talpha\t-\t-\r\n");
  // A board new under a killed board's name starts with no source.
  lines.NewBoard("A2");
  lines.Save(records);
  EXPECT_EQ(ReadAll(dir_ / "DIALDEX.SRC"), "");
}

TEST(SourceBookFile, ReadsItsLinesAndNamesTheOnesItCannot) {
  const list::SourceBookRead read = list::ParseSourceBook(
      "source\talpha\thttps://a.example/list.json\t\"x1\"\tSun, 03 Jan 2027 08:00:00 GMT\t2027-01-03T08:00:00Z\r\n"
      "board\tA1\talpha\t2027-01-03T08:00:00Z\t-\r\n"
      "board\tA1\talpha\t-\t-\r\n"
      "board\tA2\tno/slash\t-\t-\r\n"
      "board\tA3\talpha\tyesterday\t-\r\n"
      "other\tline\r\n",
      "DIALDEX.SRC");
  // A bad line costs only itself: the reader names it by number and goes on, so one text can yield
  // all four problems.
  EXPECT_EQ(read.problems, (std::vector<std::string>{"DIALDEX.SRC line 3: a second line for A1",
                                                     "DIALDEX.SRC line 4: 'no/slash' is not a source name",
                                                     "DIALDEX.SRC line 5: a time that is not YYYY-MM-DDTHH:MM:SSZ or -",
                                                     "DIALDEX.SRC line 6: not a source or board line"}));
  EXPECT_EQ(read.book.sources.at("alpha").etag, "\"x1\"");
  // Written back, only the two good lines remain. Of the two for A1 the first wins, as its time
  // shows; A2 and A3 are gone.
  EXPECT_EQ(list::SourceBookText(read.book),
            "source\talpha\thttps://a.example/list.json\t\"x1\"\tSun, 03 Jan 2027 08:00:00 GMT\t2027-01-03T08:00:00Z\r\n"
            "board\tA1\talpha\t2027-01-03T08:00:00Z\t-\r\n");
  // A server's text cannot break a line.
  EXPECT_EQ(list::SourceFieldText("W/\"a\tb\"\r\nX-Evil: 1", 200), "W/\"ab\"X-Evil: 1");
  EXPECT_EQ(list::SourceFieldText(std::string(500, 'e')).size(), 200u);
}

TEST(SourceSetting, NameLocationFormatAndChoice) {
  // With no format word the file's extension decides, in either case of letters (boards.CSV is
  // CSV). `match` may follow the location directly, and its text keeps inner blanks but loses
  // outer ones.
  struct Case {
    std::string value, name, location;
    Format format;
    std::string match, error;
  } cases[] = {
      {"alpha https://a.example/list.json", "alpha", "https://a.example/list.json", Format::kJson, "", ""},
      {"beta /srv/b/boards.CSV", "beta", "/srv/b/boards.CSV", Format::kCsv, "", ""},
      {"guide https://g.example/bbslist.csv tbg match  Mystic BBS ", "guide", "https://g.example/bbslist.csv",
       Format::kGuide, "Mystic BBS", ""},
      {"g2 /x.json match synchronet", "g2", "/x.json", Format::kJson, "synchronet", ""},
      {"alpha", "", "", Format::kJson, "", "source takes NAME LOCATION [json|csv|tbg] [match TEXT]"},
      {"../etc https://a.example", "", "", Format::kJson, "", "a source name is 1 to 32 letters, digits, '.', '_' or '-'"},
      {"alpha https://a.example xml", "", "", Format::kJson, "", "source alpha: 'xml' is not json, csv or tbg"},
      {"alpha https://a.example json match", "", "", Format::kJson, "",
       "source alpha: after the format only \"match TEXT\" may follow"},
      {"alpha -", "", "", Format::kJson, "", "source alpha: a source is a URL or a file, not standard input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const SourceSettingParse p = ParseSourceSetting(c.value);
    EXPECT_EQ(p.error, c.error);
    // For a refused value only the error counts; the other columns of its row are fillers.
    if (!c.error.empty()) continue;
    // The checks below read through `setting`, so a missing one has to end the test here.
    ASSERT_TRUE(p.setting);
    EXPECT_EQ(p.setting->name, c.name);
    EXPECT_EQ(p.setting->location, c.location);
    EXPECT_EQ(p.setting->format, c.format);
    EXPECT_EQ(p.setting->match, c.match);
  }
}

TEST(GuideCsv, EachCellToWhatTheRecordHolds) {
  // The header holds a column the record has no use for, `extra`, which must not upset the
  // reading.
  const std::string head = "software,bbsName,Modem,TelnetAddress,bbsPort,sshPort,location,extra\r\n";
  // The address comes from three cells: bbsPort makes it telnet, and wins if sshPort is filled
  // too; sshPort alone makes it ssh. A port that is the scheme's default is left out, and a port
  // inside TelnetAddress is kept. "Yes" and "555-12" are no phone numbers and give "".
  struct Case {
    std::string row, phone, address;
  } cases[] = {
      {"Mystic,One,(555) 123-4567,one.example,2323,,Here,x", "(555) 123-4567", "telnet://one.example:2323"},
      {"Mystic,Two,Yes,telnet://two.example:2324/,,,Here,x", "", "telnet://two.example:2324"},
      {"Mystic,Three,,three.example,,22,Here,x", "", "ssh://three.example"},
      {"Mystic,Four,,four.example,23,2022,Here,x", "", "telnet://four.example"},
      {"Mystic,Five,,not a host,23,2022,Here,x", "", "telnet://not a host"},  // refused by the import, said why
      {"Mystic,Six,555-12,,,,Here,x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ParsedEntries p = EntriesFromGuideCsv(head + c.row + "\r\n");
    ASSERT_EQ(p.error, "");
    // Must hold before entries[0] is read.
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].texts[list::FieldIndex("phone")], c.phone);
    EXPECT_EQ(p.entries[0].address, c.address);
    EXPECT_EQ(p.entries[0].texts[list::FieldIndex("software")], "Mystic");
    EXPECT_EQ(p.entries[0].texts[list::FieldIndex("location")], "Here");
  }
  // Faults of the file as a whole: the name column is required, each row needs as many fields as
  // the header, and no column may appear twice. Lines count from 1 with the header.
  EXPECT_EQ(EntriesFromGuideCsv("name,phone\r\nA,1\r\n").error, "line 1: no bbsName column");
  EXPECT_EQ(EntriesFromGuideCsv("bbsName,Modem\r\nA\r\n").error, "line 2: 1 fields where the header has 2");
  EXPECT_EQ(EntriesFromGuideCsv("bbsName,bbsName\r\n").error, "line 1: \"bbsName\" names two columns");
}

}  // namespace
}  // namespace dialdex::listtool
