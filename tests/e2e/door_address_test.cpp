// Internet addresses in the door as a caller meets them: Zoom shows a
// board's address and what the probes found of it only when it has one, and
// Edit asks for it only when the sysop turns the question on.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/multinode_support.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

// A framed Zoom row: the frame's sides and the texts at their columns.
std::string FramedRow(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row(80, ' ');
  row.replace(1, 1, "\xB3");
  row.replace(77, 1, "\xB3");
  for (const auto& [column, text] : pieces) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return Cp437ToUtf8(row);
}

class DoorAddresses : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "DIALDEX.ADR", "ALPHA\ttelnet://alpha.example.org:2323\r\nGAMMA\tssh://gamma.example.org\timported\r\n");
    WriteFile(dir_ / "DIALDEX.RCH",
              "ALPHA\t2026-12-24T08:00:00Z\t2026-12-20T08:00:00Z\t2026-12-22T08:00:00Z\t3\tWELCOME\r\n"
              "GAMMA\t2026-12-24T08:00:00Z\t2026-12-24T08:00:00Z\t-\t0\tSSH-2.0\r\n");
  }
  void Start(std::vector<std::pair<std::string, std::string>> env = {}) {
    session_ = LaunchDoor(dir_.Path(), std::move(env));
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  void Zoom(int n) {
    S().Send("z");
    ASSERT_TRUE(S().WaitForRow(23, "Zoom-in on which entry?")) << S().Dump();
    S().Send(std::to_string(n) + "\r");
    ASSERT_TRUE(S().WaitForRow(23, "Press ENTER to continue")) << S().Dump();
  }
  void Leave() {
    S().Send("\r");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  // Add, and a board of this name and phone with its other fields empty.
  void TypeNewBoard(const std::string& name, const std::string& phone) {
    S().Send("a");
    ASSERT_TRUE(S().WaitForRow(20, "Enter Bulletin Board Name")) << S().Dump();
    S().Send(name + "\r" + phone + "\r" + std::string(10, '\r'));
  }
  // Edit of entry n, up to its form.
  void EditEntry(int n) {
    S().Send("e");
    ASSERT_TRUE(S().WaitForRow(23, "Enter number to edit [1-")) << S().Dump();
    S().Send(std::to_string(n) + "\r");
    ASSERT_TRUE(S().WaitForText("Edit Entry Mode")) << S().Dump();
  }
  // The question answered with `typed` in place of what it offers.
  void AnswerAddress(const std::string& typed) {
    ASSERT_TRUE(S().WaitForRow(23, "Internet Address (telnet://host:port):")) << S().Dump();
    S().Send(std::string(40, '\b') + typed + "\r");
  }
  // The new board saved, no other added, back at the bar.
  void SaveAndEndAdd() {
    ASSERT_TRUE(S().WaitForRow(23, "Save Entry?")) << S().Dump();
    S().Send("y");
    ASSERT_TRUE(S().WaitForRow(23, "Add another BBS?")) << S().Dump();
    S().Send("n");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  PtySession& S() { return *session_; }

  test_support::TempDir dir_ =
      MakeBoardDir({MakeBoard("ALPHA", "555-0001"), MakeBoard("BETA", "555-0002"), MakeBoard("GAMMA", "555-0003")});
  std::unique_ptr<PtySession> session_;
};

TEST_F(DoorAddresses, ZoomShowsTheAddressAndReachabilityOnlyOfABoardThatHasOne) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    int entry;
    std::string row16, row20;
  } cases[] = {
      {1, FramedRow({{10, "Internet Address: "}, {38, "telnet://alpha.example.org:2323"}}),
       FramedRow({{10, "not answering since 2026-12-22 (last seen up 2026-12-20)"}})},
      {2, FramedRow({}), FramedRow({})},
      {3, FramedRow({{10, "Internet Address: "}, {38, "ssh://gamma.example.org"}}),
       FramedRow({{10, "Last seen up: 2026-12-24"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_NO_FATAL_FAILURE(Zoom(c.entry));
    EXPECT_EQ(S().RowText(16), c.row16) << S().Dump();
    EXPECT_EQ(S().RowText(20), c.row20) << S().Dump();
    EXPECT_EQ(S().RowText(15), FramedRow({{10, "Bulletin Board Software: "}})) << S().Dump();
    ASSERT_NO_FATAL_FAILURE(Leave());
  }
}

// With days in the history the row tells them, within the row's room.
TEST_F(DoorAddresses, ZoomShowsTheDaysUpOfTheHistory) {
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::tm t{};
  gmtime_r(&now, &t);
  std::strftime(today, sizeof today, "%Y-%m-%d", &t);
  WriteFile(dir_ / "DIALDEX.HIS", std::string("ALPHA\t2026-10-01\t") + today + "\tUUU-DDD\r\nGAMMA\t2026-10-01\t" +
                                      today + "\t" + std::string(29, 'U') + "D\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Zoom(1));
  EXPECT_EQ(S().RowText(20), FramedRow({{10, "Up 3 of the last 6 days; not answering since 2026-12-22"}})) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(Leave());
  ASSERT_NO_FATAL_FAILURE(Zoom(3));
  EXPECT_EQ(S().RowText(20), FramedRow({{10, "Up 29 of the last 30 days, last seen up 2026-12-24"}})) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

// The question after the form, asked again for a bad answer; the answer
// goes to the board only once the edit is saved.
TEST_F(DoorAddresses, EditAsksForTheAddressWhenTurnedOnAndRefusesABadOne) {
  ASSERT_NO_FATAL_FAILURE(Start({{"DIALDEX_ASK_ADDRESS", "yes"}}));
  ASSERT_NO_FATAL_FAILURE(EditEntry(2));
  S().Send(std::string(12, '\r'));
  ASSERT_TRUE(S().WaitForRow(23, "Internet Address (telnet://host:port):")) << S().Dump();
  S().Send("beta.example.org:0\r");
  ASSERT_TRUE(S().WaitForRow(23, "Not an address: the port is not a number from 1 to 65535.  Press Any Key..")) << S().Dump();
  S().Send(" ");
  ASSERT_NO_FATAL_FAILURE(AnswerAddress("BETA.EXAMPLE.ORG:2323"));
  ASSERT_TRUE(S().WaitForRow(23, "Save changes?")) << S().Dump();
  EXPECT_EQ(ReadFile(dir_ / "DIALDEX.ADR").find("BETA"), std::string::npos) << "written before the save";
  S().Send("y");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_NE(ReadFile(dir_ / "DIALDEX.ADR").find("BETA\ttelnet://beta.example.org:2323\r\n"), std::string::npos)
      << ReadFile(dir_ / "DIALDEX.ADR");

  ASSERT_NO_FATAL_FAILURE(Zoom(2));
  EXPECT_EQ(S().RowText(16), FramedRow({{10, "Internet Address: "}, {38, "telnet://beta.example.org:2323"}}));
  EXPECT_EQ(S().RowText(20), FramedRow({})) << "never probed";
  ASSERT_NO_FATAL_FAILURE(Leave());
}

// A caller cannot point the sysop's probe at the board's own machine: the
// address is refused on the bar row and asked again.
TEST_F(DoorAddresses, AddRefusesACallersLoopbackAddress) {
  ASSERT_NO_FATAL_FAILURE(Start({{"DIALDEX_ASK_ADDRESS", "yes"}}));
  ASSERT_NO_FATAL_FAILURE(TypeNewBoard("DELTA", "555-0004"));
  for (const char* typed : {"127.0.0.1:2323", "localhost:22", "[::ffff:127.0.0.1]"}) {
    SCOPED_TRACE(typed);
    ASSERT_NO_FATAL_FAILURE(AnswerAddress(typed));
    ASSERT_TRUE(S().WaitForRow(23, "Not a public address (loopback).  Press Any Key..")) << S().Dump();
    S().Send(" ");
  }
  ASSERT_NO_FATAL_FAILURE(AnswerAddress("delta.example.org:2323"));
  ASSERT_NO_FATAL_FAILURE(SaveAndEndAdd());
  const std::string file = ReadFile(dir_ / "DIALDEX.ADR");
  EXPECT_NE(file.find("DELTA\ttelnet://delta.example.org:2323\r\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("127.0.0.1"), std::string::npos) << file;
  EXPECT_EQ(file.find("localhost"), std::string::npos) << file;
}

// A bare host[:port] is a telnet address wherever it is given: typed in Add
// and given to import, it is stored as the same address.
TEST_F(DoorAddresses, ABareAddressIsTheSameTelnetAddressInAddAndInImport) {
  ASSERT_NO_FATAL_FAILURE(Start({{"DIALDEX_ASK_ADDRESS", "yes"}}));
  ASSERT_NO_FATAL_FAILURE(TypeNewBoard("DELTA", "555-0004"));
  ASSERT_NO_FATAL_FAILURE(AnswerAddress("bbs.example.org:2323"));
  ASSERT_NO_FATAL_FAILURE(SaveAndEndAdd());
  const std::string added = ReadFile(dir_ / "DIALDEX.ADR");
  EXPECT_NE(added.find("DELTA\ttelnet://bbs.example.org:2323\r\n"), std::string::npos) << added;

  test_support::TempDir other = MakeBoardDir({MakeBoard("ALPHA", "555-0001")});
  WriteFile(other / "in.json", R"([{"name":"Delta","phone":"555-0004","address":"bbs.example.org:2323"}])");
  PtySession tool(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-list", {"import", other / "in.json", other.Prefix()},
                                other.Path(), {}});
  EXPECT_EQ(tool.WaitExit(20000), 0) << tool.Output();
  const std::string imported = ReadFile(other / "DIALDEX.ADR");
  EXPECT_NE(imported.find("DELTA\ttelnet://bbs.example.org:2323\timported\r\n"), std::string::npos)
      << imported << tool.Output();
}

// Every refusal of the question is said whole on row 23, and nothing of the
// answer is left on row 24 once the question is answered.
TEST_F(DoorAddresses, ARefusalFitsRow23AndLeavesRow24Clean) {
  ASSERT_NO_FATAL_FAILURE(Start({{"DIALDEX_ASK_ADDRESS", "yes"}}));
  ASSERT_NO_FATAL_FAILURE(TypeNewBoard("DELTA", "555-0004"));
  ASSERT_NO_FATAL_FAILURE(AnswerAddress("http://x"));
  const std::string said = "Not an address: it must begin telnet://, ssh:// or rlogin://.  Press Any Key..";
  ASSERT_TRUE(S().WaitForRow(23, said)) << S().Dump();
  EXPECT_EQ(S().RowText(23), said + std::string(80 - said.size(), ' ')) << S().Dump();
  EXPECT_EQ(S().RowText(24), std::string(80, ' ')) << S().Dump();
  S().Send(" ");
  ASSERT_NO_FATAL_FAILURE(AnswerAddress(""));
  ASSERT_TRUE(S().WaitForRow(23, "Save Entry?")) << S().Dump();
  EXPECT_EQ(S().RowText(24), std::string(80, ' ')) << S().Dump();
  S().Send("n");
  ASSERT_TRUE(S().WaitForRow(23, "Add another BBS?")) << S().Dump();
  EXPECT_EQ(S().RowText(24), std::string(80, ' ')) << S().Dump();
}

// Without the setting Edit asks nothing more, and a rename keeps the address.
TEST_F(DoorAddresses, ARenameKeepsTheAddressAndAKillTakesIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EditEntry(1));
  S().Send(std::string(25, '\b') + "OMEGA\r" + std::string(11, '\r'));
  ASSERT_TRUE(S().WaitForRow(23, "Save changes?")) << S().Dump();
  S().Send("y");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  std::string file = ReadFile(dir_ / "DIALDEX.ADR");
  EXPECT_NE(file.find("OMEGA\ttelnet://alpha.example.org:2323\r\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("ALPHA"), std::string::npos) << file;

  S().Send("k");
  ASSERT_TRUE(S().WaitForRow(23, "Enter Number to KILL [1-")) << S().Dump();
  S().Send("2\r");  // GAMMA, after BETA; OMEGA sorts last
  ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
  S().Send("y");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  // A new board of the killed one's name starts without its address or its
  // import mark: it is this board's own.
  ASSERT_NO_FATAL_FAILURE(TypeNewBoard("GAMMA", "555-0009"));
  ASSERT_NO_FATAL_FAILURE(SaveAndEndAdd());
  const std::string blank = FramedRow({});
  for (const auto& [entry, row16] : std::vector<std::pair<int, std::string>>{
           {1, blank},
           {2, blank},
           {3, FramedRow({{10, "Internet Address: "}, {38, "telnet://alpha.example.org:2323"}})}}) {
    SCOPED_TRACE(entry);
    ASSERT_NO_FATAL_FAILURE(Zoom(entry));
    EXPECT_EQ(S().RowText(16), row16) << S().Dump();
    ASSERT_NO_FATAL_FAILURE(Leave());
  }
  file = ReadFile(dir_ / "DIALDEX.ADR");
  EXPECT_EQ(file.find("GAMMA"), std::string::npos) << file;
}

}  // namespace
}  // namespace dialdex::e2e
