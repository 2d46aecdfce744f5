// Import keeps the list's rules: the door's upper-casing and field lengths,
// no board twice, never past 120, and nothing written from a broken file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;

// Names and phone numbers both carry the running number ("BOARD 1" with "555-1"), so no two
// records clash and the count is the one thing a case tests with them.
std::vector<list::BbsRecord> Numbered(int count) {
  std::vector<list::BbsRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back(Named("BOARD " + std::to_string(i), "555-" + std::to_string(i)));
  return records;
}

// For code 65 the run must print nothing on standard output, and `out` is only the start of the
// error text. For the other codes `out` is the whole of standard output, compared exactly.
struct ImportCase {
  const char* what;
  std::vector<list::BbsRecord> before;
  const char* format;
  std::string file;
  int code;
  std::string out;                // exactly, or the stderr start for code 65
  std::vector<list::BbsRecord> after;  // the file's records afterwards
};

TEST(Import, KeepsTheListsRules) {
  const std::vector<list::BbsRecord> base = {Named("ALPHA BBS", "(555)111-1111"), Named("BETA BBS", "(555)222-2222")};
  // Builds an expected list as the base records, unchanged and in their order, followed by the
  // additions, because import appends. It copies `base`, so one row cannot alter another's
  // expectation.
  auto plus = [&](std::vector<list::BbsRecord> more) {
    std::vector<list::BbsRecord> all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The record that the too-long "gamma" entry must become. It is built by hand so that the cut is
  // checked against fixed texts, not against the tool's own cutting.
  list::BbsRecord cut = Named("GAMMA", "(555)333-3333");
  // The entry sends 60 x's and "abcdefgh", 68 characters. The field keeps 65, so the 60 and
  // "ABCDE" stay and "FGH" goes.
  cut.comment1.Assign(std::string(60, 'X') + "ABCDE");
  // "Monday to Friday, 9 to 5" is 24 characters and the field holds 20. The cut falls right after
  // the blank that follows the 9, and that blank stays in the record.
  cut.hours.Assign("MONDAY TO FRIDAY, 9 ");
  // This field keeps the letter case it came with, while the name, hours and comment are
  // upper-cased.
  cut.enteredBy.Assign("Mixed Case Caller");
  // With 119 of 120 places taken, the first new entry fits and the second does not. The second is
  // counted as left out, not as refused, and still turns the exit code to 1.
  std::vector<list::BbsRecord> full = Numbered(119);
  std::vector<list::BbsRecord> fullAfter = full;
  fullAfter.push_back(Named("NEW 120", "120"));

  const ImportCase cases[] = {
      {"clean entries go in upper-cased, after the list's own", base, "json",
       R"([{"name":"delta bbs","phone":"(555)444-4444"},{"name":"Epsilon","phone":"5"}])", 0,
       "2 entries read: 2 added, 0 refused\n", plus({Named("DELTA BBS", "(555)444-4444"), Named("EPSILON", "5")})},
      {"a duplicate name in other letter case", base, "json", R"([{"name":"Alpha bbs","phone":"9"}])", 1,
       "entry 1 \"Alpha bbs\": refused: the name is on file already\n1 entry read: 0 added, 1 refused\n", base},
      {"a duplicate phone", base, "csv", "name,phone\r\nNEW,(555)222-2222\r\nOTHER,7\r\n", 1,
       "entry 1 (line 2) \"NEW\": refused: the phone number (555)222-2222 is on file already (BETA BBS)\n"
       "2 entries read: 1 added, 1 refused\n",
       plus({Named("OTHER", "7")})},
      {"a duplicate within the file itself", base, "json", R"([{"name":"X","phone":"1"},{"name":"x","phone":"2"}])",
       1, "entry 2 \"x\": refused: the name is on file already\n2 entries read: 1 added, 1 refused\n",
       plus({Named("X", "1")})},
      {"texts too long are cut to their fields and reported", base, "json",
       R"([{"name":"gamma","phone":"(555)333-3333","comment1":")" + std::string(60, 'x') +
           R"(abcdefgh","hours":"Monday to Friday, 9 to 5","enteredBy":"Mixed Case Caller"}])",
       1,
       "entry 1 \"gamma\": cut: hours from 24 to 20 characters, comment1 from 68 to 65 characters\n"
       "1 entry read: 1 added (1 of them cut), 0 refused\n",
       plus({cut})},
      {"a character outside code page 437", base, "json",
       R"([{"name":"CJK","phone":"8","sysop":"李"},{"name":"TAB","phone":"9","comment2":"a\tb"}])", 1,
       "entry 1 \"CJK\": refused: sysop holds U+674E, a character code page 437 cannot hold\n"
       "entry 2 \"TAB\": refused: comment2 holds U+0009, a character code page 437 cannot hold\n"
       "2 entries read: 0 added, 2 refused\n",
       base},
      {"an entry without a name", base, "json", R"([{"phone":"8"}])", 1,
       "entry 1: refused: it has no name\n1 entry read: 0 added, 1 refused\n", base},
      {"the 120th goes in, the 121st does not", full, "json",
       R"([{"name":"new 120","phone":"120"},{"name":"new 121","phone":"121"}])", 1,
       "2 entries read: 1 added, 0 refused, 1 left out (the list holds 120)\n",
       fullAfter},
      {"malformed JSON", base, "json", R"([{"name":"OK","phone":"1"},{"name":)", 65, "dialdex-list: ", base},
      {"JSON of another shape", base, "json", R"([{"name":"OK","phone":1}])", 65, "dialdex-list: ", base},
      {"a JSON number past a double", base, "json", R"([{"name":"OK","phone":"1"},{"baud":1e999}])", 65,
       "dialdex-list: ", base},
      {"an unknown JSON key", base, "json", R"([{"name":"OK","fone":"1"}])", 65, "dialdex-list: ", base},
      {"malformed CSV", base, "csv", "name,phone\r\nOK,1\r\nBAD\"QUOTE,2\r\n", 65, "dialdex-list: ", base},
      {"CSV rows of another width", base, "csv", "name,phone\r\nOK,1\r\nSHORT\r\n", 65, "dialdex-list: ", base},
      {"CSV that is not UTF-8", base, "csv", "name,phone\r\nCAF\xC9,1\r\n", 65, "dialdex-list: ", base},
      {"names that differ only in blanks are one board, stored in one form", base, "json",
       R"([{"name":"ALPHA BBS ","phone":"1"},{"name":" alpha bbs","phone":"2"},{"name":"ALPHA  BBS","phone":"3"},)"
       R"({"name":"ALPHA\u00a0BBS","phone":"4"},{"name":"  Omega\u00a0\u00a0 bbs ","phone":"5"}])",
       1,
       "entry 1 \"ALPHA BBS \": refused: the name is on file already\n"
       "entry 2 \" alpha bbs\": refused: the name is on file already\n"
       "entry 3 \"ALPHA  BBS\": refused: the name is on file already\n"
       "entry 4 \"ALPHA\u00a0BBS\": refused: the name is on file already\n"
       "5 entries read: 1 added, 4 refused\n",
       plus({Named("OMEGA BBS", "5")})},
  };
  // Each row gets its own directory and list file, so what one import writes cannot make a later
  // row find a duplicate.
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string list = dir.Prefix() + "DIALDEX.DAT";
    door::testing::WriteFile(list, door::testing::Bytes(c.before));
    const std::string file = dir.Prefix() + "import.txt";
    door::testing::WriteFile(file, c.file);

    // The format is named on the command line because the import file is called import.txt
    // whatever it holds.
    const auto run = RunTool({"import", "--format", c.format, file, dir.Prefix()});
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    // Only the start of the message is fixed, as the rest depends on the fault found. It must also
    // say that nothing was written, which the byte comparison below then proves.
    if (c.code == 65) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind(c.out, 0), 0u) << run.err;
      EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    // Comparing whole files also catches a change to a record that the import had no business
    // with. EXPECT_TRUE keeps the binary contents out of the failure message.
    EXPECT_TRUE(door::testing::ReadFile(list) == door::testing::Bytes(c.after)) << "the list file differs";
  }
}

// The directory starts empty and "-" stands for standard input. The CSV here ends its lines with a
// bare \n, where the table's rows use \r\n.
TEST(Import, ReadsStandardInputAndCreatesAMissingList) {
  TempDir dir;
  const auto run = RunTool({"import", "--format", "csv", "-", dir.Prefix()}, "name,phone\nONE,1\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.DAT"), door::testing::Bytes({Named("ONE", "1")}));
}

// A file far past any list (sparse: 9 GB it says, nothing on disk) is
// refused in one line before it is read; so is standard input past the bound.
TEST(Import, AFileFarPastAnyListIsRefusedUnread) {
  TempDir dir;
  const std::string list = dir.Prefix() + "DIALDEX.DAT";
  door::testing::WriteFile(list, door::testing::Bytes({Named("ONE", "1")}));
  const std::string file = dir.Prefix() + "huge.json";
  door::testing::WriteFile(file, "[");
  // Truncating to a greater length extends the file: 9 shifted left by 30 is 9,663,676,416 bytes.
  // The LL suffix is needed, since that value does not fit a 32-bit int.
  ASSERT_EQ(::truncate(file.c_str(), 9LL << 30), 0);
  const auto run = RunTool({"import", file, dir.Prefix()});
  EXPECT_EQ(run.code, 65) << run.err;
  EXPECT_EQ(run.err, "dialdex-list: " + file + ": larger than 8 MiB; nothing written\n");
  // 9 << 20 is 9,437,184 bytes, just over the bound of 8 MiB (8,388,608).
  const auto piped = RunTool({"import", "--format", "csv", "-", dir.Prefix()}, std::string(9 << 20, 'x'));
  EXPECT_EQ(piped.code, 65) << piped.err;
  EXPECT_NE(piped.err.find("larger than 8 MiB; nothing written"), std::string::npos) << piped.err;
  // One check after both runs is enough: had either refusal touched the list, its single record
  // would no longer match.
  EXPECT_EQ(door::testing::ReadFile(list), door::testing::Bytes({Named("ONE", "1")}));
}

}  // namespace
}  // namespace dialdex::listtool
