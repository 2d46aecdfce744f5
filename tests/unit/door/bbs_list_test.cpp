/*
 * Exercises the board list as it goes between memory and DIALDEX.DAT, and the start-up reading of
 * the door's settings. Most file tests put raw bytes in a fresh temporary directory, run Load or
 * SaveAll with that directory's prefix, then compare entries or bytes. Runs expected to end the
 * program go through ExitCodeOf, with stderr captured so that the message can be checked too. The
 * sort tests need no file: they build a list in memory and look at the order that Sort leaves.
 */
#include "list/bbs_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "door/load_door_config.h"
#include "platform/pc/halt.h"
#include "record_helpers.h"
#include "support/exit_code.h"
#include "support/temp_dir.h"
#include "support/program_settings.h"

using namespace dialdex;
using namespace dialdex::door;
using dialdex::test_support::ExitCodeOf;
namespace fs = std::filesystem;
using dialdex::door::testing::Bytes;
using dialdex::door::testing::Named;

namespace {

// Entry numbers start at 1, so the loop runs to Count() inclusive; an empty list gives an empty
// vector.
std::vector<std::string> NamesOf(const list::BbsList& list) {
  std::vector<std::string> names;
  for (int n = 1; n <= list.Count(); ++n) names.push_back(list.Entry(n).name.Str());
  return names;
}

// Boards "BBS 1" to "BBS n", each with its own number as the phone. Numeric order is not byte
// order ("BBS 10" sorts before "BBS 2"), so from ten entries up a load that reordered the records
// would show.
std::vector<list::BbsRecord> Numbered(int n) {
  std::vector<list::BbsRecord> v;
  for (int k = 1; k <= n; ++k) v.push_back(Named("BBS " + std::to_string(k), std::to_string(k)));
  return v;
}


// temp must stay the first member: dir and prefix are initialised from it, and members are
// initialised in the order they are declared. Code under test gets prefix, while the tests reach
// the same files through dir.
struct ListFile : ::testing::Test {
  dialdex::test_support::TempDir temp{"bbslist"};
  fs::path dir = temp.Path();
  std::string prefix = temp.Prefix();
  // Replaces any earlier file of that name. The stream is a temporary, closed at the end of the
  // statement, so the bytes are in the file before the next call reads it.
  void Put(const std::string& name, std::string_view bytes) const {
    std::ofstream((dir / name).string(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened comes back as "", the same as an empty one, so comparing with
  // non-empty bytes also proves that the file exists.
  std::string Get(const std::string& name) const {
    std::ifstream in((dir / name).string(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST(PagesFor, TenEntriesAPage) {
  // Both ends of the valid range are covered: a count below 0 or above 120 gives 0 pages rather
  // than a rounded figure, so 120 gives 12 but 121 gives 0.
  const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {111, 12}, {120, 12}, {121, 0}};
  for (auto [entries, pages] : cases) EXPECT_EQ(list::PagesFor(entries), pages) << entries;
}

TEST_F(ListFile, LoadsRecordsInFileOrder) {
  for (int n : {1, 10, 11, 120}) {
    Put("DIALDEX.DAT", Bytes(Numbered(n)));
    list::BbsList list;
    list.entries = Numbered(50);  // a previous load is discarded
    list::Load(list, prefix);
    ASSERT_EQ(list.Count(), n);
    EXPECT_EQ(list.entries.size(), static_cast<std::size_t>(n));
    // Rounds up in whole numbers: 10 entries give 19 / 10 = 1 page, 11 give 20 / 10 = 2.
    EXPECT_EQ(list::PagesFor(list.Count()), (n + 9) / 10);
    EXPECT_EQ(list.Entry(1).name.Str(), "BBS 1");
    EXPECT_EQ(list.Entry(n).phone.Str(), std::to_string(n));
  }
}

TEST_F(ListFile, BytesPastATextAndFullTextsMadeElsewhereLoadAndAreKept) {
  // Bytes past the text are carried through a rewrite untouched; a text as
  // long as its field is a text.
  list::BbsRecord full = Named("FULL");
  // Length and characters are set directly to make a name that fills its field exactly, 25 of 25,
  // the longest that Load must accept.
  full.name.length = 25;
  std::memset(full.name.chars.data(), 'N', full.name.chars.size());
  full.comment1.Assign(std::string(65, 'C'));
  list::BbsRecord junk = Named("JUNK");
  // comment1 stays empty, so this byte lies past its text: Str() must not show it, yet the rewrite
  // below must carry it.
  junk.comment1.chars[60] = '#';
  Put("DIALDEX.DAT", Bytes({full, junk}));
  list::BbsList list;
  list::Load(list, prefix);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Entry(1).name.Str(), std::string(25, 'N'));
  EXPECT_EQ(list.Entry(2).comment1.Str(), "");
  list::SaveAll(list, prefix);
  EXPECT_EQ(Get("DIALDEX.DAT"), Bytes({full, junk}));
}

// A file of whole records whose texts are not text is torn or of another
// layout: the read error a torn file gives, naming the record and field, and
// the file left as it is.
TEST_F(ListFile, RecordsWhoseTextsAreNotTextEndWithTheTornFilesReadError) {
  // The same boards written with one more 20-character field after the
  // thirteen (392-byte records): 53 of them are exactly 56 records here.
  std::string foreign;
  // Each board here is one of our 371-byte records plus 21 bytes: a length of 17, the 17
  // characters and 3 zero bytes. The first 371 bytes therefore read as a sound record 1, and
  // record 2 starts inside the added field, which is why the error expected below names record 2.
  for (int k = 0; k < 53; ++k) {
    list::BbsRecord r = Named("BOARD NUMBER " + std::to_string(k), "(555)" + std::to_string(100 + k) + "-0000");
    r.sysop.Assign("SYSOP " + std::to_string(k));
    r.location.Assign("SOMEWHERE, ON.");
    r.software.Assign("TESTBOARD 2.1");
    foreign += Bytes({r});
    foreign += static_cast<char>(17);
    foreign += std::string("SYSOP@EXAMPLE.ORG") + std::string(3, '\0');
  }
  // 53 * 392 and 56 * 371 are both 20776, so the file size alone cannot give the other layout
  // away; Load has to look at the text lengths.
  ASSERT_EQ(foreign.size(), 56 * list::kBbsRecordSize);

  list::BbsRecord pastName = Named("ODD");
  // 26 is the smallest length that does not fit the 25 characters of a name.
  pastName.name.length = 26;
  list::BbsRecord pastPhone = Named("ODD", "1");
  pastPhone.phone.length = 200;
  const struct {
    const char* what;
    std::string bytes;
    // Text the message must contain. The foreign case names just the record, leaving open which
    // field is found bad first.
    const char* says;
  } cases[] = {
      {"a name one past its field", Bytes({Named("A"), pastName}), "record 2: name says 26 characters of 25"},
      {"a phone far past its field", Bytes({pastPhone}), "record 1: phone says 200 characters of 13"},
      {"records of another size", foreign, "record 2: "},
  };
  for (const auto& c : cases) {
    Put("DIALDEX.DAT", c.bytes);
    list::BbsList list;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([&] { list::Load(list, prefix); }), 100) << c.what;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("run-time error 100: read " + prefix + "DIALDEX.DAT"), std::string::npos) << c.what << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << err;
    // A single newline means the failure is reported in one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << err;
    EXPECT_EQ(Get("DIALDEX.DAT"), c.bytes) << c.what;
  }
}

TEST_F(ListFile, EmptyFileLoadsAsNoEntries) {
  Put("DIALDEX.DAT", "");
  list::BbsList list;
  list.entries = Numbered(3);
  list::Load(list, prefix);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list::PagesFor(list.Count()), 0);
  list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));  // nothing to sort, nothing touched
  list.entries.push_back(Named("FIRST"));  // as Add does
  list::SaveAll(list, prefix);
  EXPECT_EQ(Get("DIALDEX.DAT"), Bytes({Named("FIRST")}));
}

TEST_F(ListFile, TornLastRecordEndsWithReadError) {
  // Three whole records and one stray byte, so the size is no multiple of the record size.
  Put("DIALDEX.DAT", Bytes(Numbered(3)) + "x");
  list::BbsList list;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { list::Load(list, prefix); }), 100);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("read"), std::string::npos) << err;
  EXPECT_NE(err.find(prefix + "DIALDEX.DAT"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(ListFile, MoreThan120EntriesAreRefusedUntouched) {
  const std::string bytes = Bytes(Numbered(121));
  Put("DIALDEX.DAT", bytes);
  list::BbsList list;
  ::testing::internal::CaptureStderr();
  // These are 121 whole records, so this is not the read error 100 of a torn file: the program
  // ends with 1, and the message names the file and the count.
  EXPECT_EQ(ExitCodeOf([&] { list::Load(list, prefix); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(prefix + "DIALDEX.DAT"), std::string::npos) << err;
  EXPECT_NE(err.find("121"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(Get("DIALDEX.DAT"), bytes);
}

TEST_F(ListFile, FileErrorsEndWithTheDosCode) {
  // One capture spans all four failing calls, so err holds their messages together and the
  // searches at the end pick out two of them.
  list::BbsList list;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { list::Load(list, prefix); }), 2);                 // missing file
  EXPECT_EQ(ExitCodeOf([&] { list::Load(list, prefix + "NODIR\\"); }), 3);     // missing directory
  unsetenv("DIALDEX_DRIVE_X");
  // The settings are reloaded after the environment changes, so that Load works without a mapping
  // for drive X.
  dialdex::test_support::ReloadPcSettings();
  EXPECT_EQ(ExitCodeOf([&] { list::Load(list, "X:\\"); }), 3);                 // no drive mapping
  list.entries = Numbered(2);
  EXPECT_EQ(ExitCodeOf([&] { list::SaveAll(list, prefix + "NODIR\\"); }), 3);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("open " + prefix + "DIALDEX.DAT"), std::string::npos) << err;
  EXPECT_NE(err.find("X:\\DIALDEX.DAT"), std::string::npos) << err;
}

TEST_F(ListFile, NamesMatchWithoutCaseAndPrefixesJoinAsTheyStand) {
  Put("dialdex.dat", Bytes(Numbered(2)));
  list::BbsList list;
  list::Load(list, prefix);
  EXPECT_EQ(list.Count(), 2);
  // With one entry dropped, the rewritten file must also shrink: a leftover second record would
  // fail the comparison below.
  list.entries.resize(1);
  list::SaveAll(list, prefix);  // rewrites the file under its own spelling
  EXPECT_EQ(Get("dialdex.dat"), Bytes(Numbered(1)));
  EXPECT_FALSE(fs::exists(dir / "DIALDEX.DAT.tmp"));
  // Exactly one directory entry rules out both a second file in capitals and a leftover temporary
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  EXPECT_EQ(list::ListFileName("C:\\LISTS"), "C:\\LISTSDIALDEX.DAT");
  EXPECT_EQ(list::ListFileName(""), "DIALDEX.DAT");
  setenv("DIALDEX_DRIVE_C", dir.c_str(), 1);
  dialdex::test_support::ReloadPcSettings();
  // The directory exists, so a save that put a separator between prefix and name would succeed
  // inside it. The checks below tell the two apart: the file must appear beside LISTS, and LISTS
  // must stay empty.
  fs::create_directory(dir / "LISTS");
  list::SaveAll(list, "C:\\LISTS");
  EXPECT_EQ(Get("LISTSDIALDEX.DAT"), Bytes(Numbered(1)));
  EXPECT_TRUE(fs::is_empty(dir / "LISTS"));
  // The environment outlives the test, so the mapping is taken back for the tests that run after
  // it.
  unsetenv("DIALDEX_DRIVE_C");
  dialdex::test_support::ReloadPcSettings();
}

TEST_F(ListFile, SaveAllAfterSortWritesTheSortedList) {
  Put("DIALDEX.DAT", Bytes({Named("C"), Named("A"), Named("B")}));
  list::BbsList list;
  list::Load(list, prefix);
  list::SaveAll(list, prefix);
  // Saving keeps the order held in memory; without a call to Sort the file stays C, A, B.
  EXPECT_EQ(Get("DIALDEX.DAT"), Bytes({Named("C"), Named("A"), Named("B")}));
  list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
  list::SaveAll(list, prefix);
  EXPECT_EQ(Get("DIALDEX.DAT"), Bytes({Named("A"), Named("B"), Named("C")}));
}

list::BbsList ListOf(const std::vector<list::BbsRecord>& records) {
  list::BbsList list;
  list.entries = records;
  return list;
}

TEST(ListSort, ByteOrderShorterPrefixFirst) {
  struct Case {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"ABC", "AB", "B"}, {"AB", "ABC", "B"}},
      {{"apple", "Zebra", "ZZ", "a"}, {"ZZ", "Zebra", "a", "apple"}},  // no case folding
      {{"\x80" "X", "zz", "~"}, {"zz", "~", "\x80" "X"}},               // bytes compare unsigned
      {{"", "A", ""}, {"", "", "A"}},
      {{"ONLY"}, {"ONLY"}},
  };
  for (const Case& c : cases) {
    std::vector<list::BbsRecord> records;
    for (const auto& n : c.in) records.push_back(Named(n));
    list::BbsList list = ListOf(records);
    list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
    EXPECT_EQ(NamesOf(list), c.out);
  }
}

TEST(ListSort, EqualNamesBothStayInTheOrderTheExchangesLeave) {
  // X(1), A, X(2): the first pass swaps slots 1 and 2, the second pass over
  // slots 2..3 swaps the two X records; a stable sort would not.
  list::BbsList list = ListOf({Named("X", "1"), Named("A"), Named("X", "2")});
  list::Sort(list, 1, 3);
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"A", "X", "X"}));
  // The names are equal, so the phones show which record ended in which slot.
  EXPECT_EQ(list.Entry(2).phone.Str(), "2");
  EXPECT_EQ(list.Entry(3).phone.Str(), "1");
}

TEST(ListSort, WholeRecordsMoveAndOnlyTheRangeIsSorted) {
  // The fixed seed gives the same names on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<list::BbsRecord> records;
  for (int k = 0; k < 120; ++k) {
    std::string name;
    // Names have one to four letters from A to C, which makes equal names likely. The phone added
    // below is a serial number from 0 to 119 that keeps the records distinct.
    for (int c = 0; c < 1 + static_cast<int>(rng() % 4); ++c) name += static_cast<char>('A' + rng() % 3);
    records.push_back(Named(name, std::to_string(k)));
  }
  list::BbsList list = ListOf(records);
  list::Sort(list, 11, 120);
  // Slots 1 to 10 lie outside the sorted range, so slot n must still hold the serial number n - 1.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(list.Entry(n).phone.Str(), std::to_string(n - 1));
  // Starts at 12 because each step looks back one slot: comparing 11 with 10 would cross the edge
  // of the range, where no order is promised.
  for (int n = 12; n <= 120; ++n) EXPECT_LE(list.Entry(n - 1).name.Str(), list.Entry(n).name.Str());
  // Every record is still there exactly once, its fields together.
  std::vector<std::string> seen;
  for (const list::BbsRecord& r : list.entries) seen.push_back(r.phone.Str() + ":" + r.name.Str());
  std::vector<std::string> expected;
  for (const list::BbsRecord& r : records) expected.push_back(r.phone.Str() + ":" + r.name.Str());
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
}

// ReadStartUpConfig takes no path, so these tests move the whole process into the temporary
// directory. TearDown moves it back before the fixture, and temp with it, is destroyed, and before
// another test runs.
struct DoorConfigLoad : ListFile {
  fs::path old;
  void SetUp() override {
    ListFile::SetUp();
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    ListFile::TearDown();
  }
};

// The file is read once, at start-up; what the main flow takes later is that
// reading, a failure included, whatever the file has become since.
TEST_F(DoorConfigLoad, TheStartUpReadingIsTheOneTheDoorTakes) {
  // Taken while the directory is still empty. The file written next must not rescue this reading:
  // LoadDoorConfig still ends with its error 2.
  const DoorConfigRead missing = ReadStartUpConfig();
  EXPECT_EQ(missing.error.Code(), 2);
  Put("DIALDEX.CFG", "C:\\SL\\\r\n\r\n\r\n\r\n\r\n\r\n\r\n(613)\r\nOTTAWA\r\n");
  dialdex::toolkit::DoorConfig cfg;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { LoadDoorConfig(missing, cfg); }), 2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("run-time error 2: open dialdex.cfg: file not found"), std::string::npos) << err;

  const DoorConfigRead read = ReadStartUpConfig();
  // With the file gone, the values below can come from nowhere but the reading held in read.
  fs::remove(dir / "DIALDEX.CFG");
  LoadDoorConfig(read, cfg);
  EXPECT_EQ(cfg.hostPath, "C:\\SL\\");
  EXPECT_EQ(cfg.areaCode, "(613)");
  EXPECT_EQ(cfg.city, "OTTAWA");
  EXPECT_EQ(cfg.killAccess, "");
}

}  // namespace
