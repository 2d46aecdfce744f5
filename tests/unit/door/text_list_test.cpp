// BBSLIST.TXT against hand-written files, and how the door writes it.
#include "door/list_command.h"
#include "door/text_list_step.h"
#include "list/bbs_list.h"
#include "list/records_on_file.h"
#include "list/syncterm_format.h"
#include "list/text_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "unit/door/door_fixture.h"
#include "unit/door/list_records.h"

namespace dialdex::door {
namespace {

using testing::Fixture;

struct FixtureCase {
  const char* file;
  std::vector<list::BbsRecord> records;
  const char* boardName;
};

TEST(BuildTextList, MatchesHandWrittenFilesByteForByte) {
  const FixtureCase cases[] = {
      {"empty.txt", {}, "TEST BOARD"},
      {"one.txt", {testing::NorthernLights()}, "TEST BOARD"},
      // File order, not name order: the list is not sorted for this file.
      {"three.txt", {testing::ZuluTime(), testing::AlphaCentral(), testing::MikesPlace()}, "TEST BOARD"},
      {"comment65.txt", {testing::FullFields()}, "TEST BOARD"},
      // Longer than the 30 characters the screens show, and " BBS" is added anyway.
      {"board_bbs.txt", {testing::NorthernLights()}, "THE LONG DISTANCE CALLERS HIDEAWAY BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(list::BuildTextList(c.records, c.boardName), Fixture(c.file));
  }
}

TEST(BuildTextList, StoredBytesPassThroughUnchanged) {
  // Control and high bytes in a field are data; the file carries them as they are.
  list::BbsRecord r = testing::NorthernLights();
  r.comment1.Assign(std::string("A\x1A" "B\r\x00\xC4", 6));
  const std::string text = list::BuildTextList({r}, "X");
  EXPECT_NE(text.find(std::string("Comment:  A\x1A" "B\r\x00\xC4\r\n", 18)), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

class WriteTextListTest : public testing::DoorFixture {
 protected:
  std::string TextPath() const { return work.HostPath() + "/BBSLIST.TXT"; }
  void SetUp() override {
    std::filesystem::create_directory(temp.Prefix() + "LISTS");
    ASSERT_EQ(work.Make(temp.Prefix() + "LISTS"), 0);
    config.archivedListPath = temp.Prefix() + "lists\\";
  }
  platform::PrivateDir work;
};

TEST_F(WriteTextListTest, WritesTheListFileInFileOrderNotTheListInMemory) {
  WriteRecords({testing::ZuluTime(), testing::AlphaCentral(), testing::MikesPlace()});
  list.entries = {testing::NorthernLights()};

  WriteTextList(ctx, work);

  // Without a host the board name is empty; the rest is the three-entry file.
  std::string expected = Fixture("three.txt");
  const std::string board = "Compliments of: TEST BOARD BBS";
  expected.replace(expected.find(board), board.size(), "Compliments of:  BBS");
  EXPECT_EQ(testing::ReadFile(TextPath()), expected);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0], testing::NorthernLights());
}

// Only a board with an address gets the line, after its own fields; a line
// for a board no longer on the list is not shown.
TEST_F(WriteTextListTest, AnAddressOnFileGetsALineOfItsOwnUnderItsEntry) {
  WriteRecords({testing::ZuluTime(), testing::AlphaCentral(), testing::MikesPlace()});
  testing::WriteFile(temp.Prefix() + "DIALDEX.ADR",
                     "ALPHA CENTRAL\ttelnet://alpha.example:2323\r\nGONE BBS\ttelnet://gone.example\r\n");

  WriteTextList(ctx, work);

  std::string expected = Fixture("three.txt");
  const std::string board = "Compliments of: TEST BOARD BBS";
  expected.replace(expected.find(board), board.size(), "Compliments of:  BBS");
  const std::string entered = "Entered By: SECOND CALLER\r\n\r\n";
  expected.insert(expected.find(entered) + entered.size(), "Address:  telnet://alpha.example:2323\r\n\r\n");
  EXPECT_EQ(testing::ReadFile(TextPath()), expected);
  EXPECT_FALSE(std::filesystem::exists(work.HostPath() + "/BBSLIST.LST")) << "not offered";
}

// Offered, the SyncTERM directory is written beside the text list and packed with it.
TEST_F(WriteTextListTest, TheSynctermDirectoryGoesBesideTheTextListWhenOffered) {
  WriteRecords({testing::ZuluTime(), testing::AlphaCentral()});
  testing::WriteFile(temp.Prefix() + "DIALDEX.ADR", "ALPHA CENTRAL\tssh://alpha.example\r\n");
  ctx.switches.offerSyncterm = true;
  WriteTextList(ctx, work);
  const ArchiverChoice zip = ArchiverCommand(2, config, ctx.switches.offerSyncterm);
  ctx.switches.offerSyncterm = false;

  const std::string lst = testing::ReadFile(work.HostPath() + "/BBSLIST.LST");
  EXPECT_NE(lst.find("[ALPHA CENTRAL]\r\nConnectionType=SSH\r\nAddress=alpha.example\r\nPort=22\r\n"),
            std::string::npos)
      << lst;
  EXPECT_NE(lst.find("ConnectionType=Modem"), std::string::npos) << "the board without an address keeps its phone";
  EXPECT_EQ(zip.command.tail, "BBSLIST.ZIP BBSLIST.TXT BBSLIST.LST");
  EXPECT_EQ(ArchiverCommand(2, config).command.tail, "BBSLIST.ZIP BBSLIST.TXT") << "not offered";
}

// Another node rewrites the list and its addresses after the reading: both
// files still describe the list as read, neither the one now on file.
TEST_F(WriteTextListTest, BothFilesComeFromOneReadingOfTheListAndItsAddresses) {
  const std::string addressFile = temp.Prefix() + "DIALDEX.ADR";
  WriteRecords({testing::ZuluTime(), testing::AlphaCentral()});
  testing::WriteFile(addressFile, "ALPHA CENTRAL\tssh://alpha.example\r\n");
  const list::ListReading reading = list::ReadList(ctx.dataDir);

  WriteRecords({testing::NorthernLights()});
  testing::WriteFile(addressFile, "NORTHERN LIGHTS\ttelnet://north.example\r\n");
  ctx.switches.offerSyncterm = true;
  WriteListFiles(ctx, work, reading);
  ctx.switches.offerSyncterm = false;

  const std::vector<list::BbsRecord> asRead = {testing::ZuluTime(), testing::AlphaCentral()};
  const std::vector<std::string> addressesAsRead = {"", "ssh://alpha.example"};
  EXPECT_EQ(testing::ReadFile(TextPath()), list::BuildTextList(asRead, "", addressesAsRead));
  EXPECT_EQ(testing::ReadFile(work.HostPath() + "/BBSLIST.LST"), list::ListToSyncterm(asRead, addressesAsRead));
}

// The text list takes every whole record of any list file; the SyncTERM
// directory is refused where Load refuses the file, with Load's line and code.
TEST_F(WriteTextListTest, AListLoadRefusesStopsOnlyTheSynctermDirectory) {
  const struct {
    const char* what;
    int records;
    std::string tail;
    int code;
  } cases[] = {{"torn last record", 3, "x", 100}, {"more than 120 entries", 121, "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    for (int i = 1; i <= c.records; ++i) bytes += Bytes(MakeRecord(i));
    WriteListBytes(bytes + c.tail);
    std::filesystem::remove(TextPath());

    EXPECT_EQ(ExitCodeOf([&] { WriteTextList(ctx, work); }), -1);
    EXPECT_NE(testing::ReadFile(TextPath()).find("Total Entries on file: " + std::to_string(c.records)),
              std::string::npos);
    std::filesystem::remove(TextPath());

    ::testing::internal::CaptureStderr();
    list::BbsList loaded;
    EXPECT_EQ(ExitCodeOf([&] { list::Load(loaded, ctx.dataDir); }), c.code);
    const std::string loadLine = ::testing::internal::GetCapturedStderr();
    ctx.switches.offerSyncterm = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([&] { WriteTextList(ctx, work); }), c.code);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), loadLine);
    ctx.switches.offerSyncterm = false;
    EXPECT_FALSE(std::filesystem::exists(work.HostPath() + "/BBSLIST.LST"));
  }
}

TEST_F(WriteTextListTest, ShowsTheWaitMessageOnRow23AndWaits250ms) {
  WriteList(1);
  crt.Window(1, 1, 80, 24);
  crt.GotoXY(1, 23);
  crt.TextColor(14);
  crt.Write(std::string(80, '#'));

  WriteTextList(ctx, work);

  EXPECT_EQ(RowTrimmed(23), "Creating List...Please Wait.");
  EXPECT_EQ(Fg(1, 23), 15);
  EXPECT_EQ(Bg(1, 23), 0);
  EXPECT_EQ(Fg(40, 23), 15);  // cleared in white on black
  EXPECT_EQ(delays, std::vector<int>{250});
}

TEST_F(WriteTextListTest, FileErrorsEndTheDoorWithTheirCode) {
  std::filesystem::remove(ListPath());
  EXPECT_EQ(ExitCodeOf([&] { WriteTextList(ctx, work); }), 2);
  EXPECT_FALSE(std::filesystem::exists(TextPath()));
}

}  // namespace
}  // namespace dialdex::door
