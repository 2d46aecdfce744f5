// The launcher under today's BBS hosts: DOOR32.SYS as ENiGMA½, Synchronet and
// Mystic write it (fixtures/hosts/), under the host's own spelling of the
// name while the sysop's command line spells it the other way. Each caller
// reaches the door as the host named them, on the door's stdio, and the
// status line stays on the node's own screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/harness/monitor_file.h"
#include "e2e/harness/pty_session.h"
#include "support/board_list.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

struct HostCase {
  const char* host;
  const char* written;  // the fixture, as the host names it
  const char* named;    // the name on the launcher's command line
  const char* statusUser;
  const char* statusAccess;
  const char* statusTime;
  const char* logged;   // the launcher's session start line, after "caller "
};

TEST(HostDropFiles, EachHostsCallerReachesTheDoorAsTheHostNamedThem) {
  const HostCase cases[] = {
      {"enigma", "door32.sys", "DOOR32.SYS", " User: Ann Caller ", "Access:  30/", "/ 546 Node 1",
       "Ann Caller, comm type 2 (telnet), time limit 546 minutes"},
      {"synchronet", "DOOR32.SYS", "door32.sys", " User: Ann Caller ", "Access:  50/", "/  60 Node 1",
       "Ann Caller, comm type 0 (stdio), time limit 60 minutes"},
      {"mystic", "door32.sys", "Door32.Sys", " User: Ann Caller ", "Access:  20/", "/ 120 Node 1",
       "Ann Caller, comm type 2 (telnet), time limit 120 minutes"},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.host);
    test_support::TempDir temp{"e2e"};
    const std::string dir = temp.Path();
    WriteFile(dir + "/DIALDEX.CFG", test_support::DoorConfigText());
    WriteFile(dir + "/DIALDEX.DAT", test_support::BoardListBytes(5));
    fs::create_directories(dir + "/node1");
    fs::copy_file(std::string(DIALDEX_SOURCE_DIR "/tests/e2e/fixtures/hosts/") + c.host + "/" + c.written,
                  dir + "/node1/" + c.written);
    PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-session", {dir + "/node1/" + c.named, "1", dir}, dir,
                               {{"DIALDEX_CHARSET", "utf8"}}});
    ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
    // The door drew the caller's status line on the node's screen only.
    ASSERT_TRUE(MonitorRowShows(dir + "/HOST/NODE1.SCR", 25, c.statusUser, 10000));
    const std::string status = MonitorRow(ReadFile(dir + "/HOST/NODE1.SCR"), 25);
    EXPECT_NE(status.find(c.statusAccess), std::string::npos) << status;
    EXPECT_NE(status.find(c.statusTime), std::string::npos) << status;
    EXPECT_EQ(s.RowText(25), std::string(80, ' ')) << s.Dump();
    s.Send("q");
    ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
    s.Send("y");
    EXPECT_EQ(s.WaitExit(), 0);
    const std::string log = ReadFile(dir + "/DIALDEX.LOG");
    EXPECT_NE(log.find(std::string("session start: caller ") + c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("quit by \"Ann Caller\""), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace dialdex::e2e
