// The caller's socket as the door's line, as a host hands it over: a listener
// on 127.0.0.1 accepts the call and starts the launcher with the accepted
// socket on DOOR32.SYS line 2 and stdio on /dev/null; the door speaks telnet
// on it itself. Called by inetutils telnet, and by a telnet program that
// hands the line to lrzsz rz for the List command's download.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "e2e/harness/socket_host.h"
#include "list/bbs_record.h"
#include "support/crlf_text.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"

namespace dialdex::e2e {
namespace {

using test_support::CrlfLines;

namespace fs = std::filesystem;

// DOOR32.SYS after the comm type and handle: ANSI caller, 45 minutes.
const char* kDoor32Tail = "38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n1\r\n";

// Board names with 0xFF in them reach the text list, and with zip storing
// (not deflating) the archive holds those bytes as they are.
const std::string kBoardName = "THE \xFF\xFF DOUBLED \xFF BOARD";

class SocketLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ + "/DIALDEX.CFG", CrlfLines({"", "DSZ\\", "PORT 1 SZ", "PORT 1 SB", "PORT 1 SX -K", "ARC\\", "LISTS\\",
                                                 "(555)", "TOWN, AB.", "100"}));
    std::string dat;
    for (const auto& r : {door::testing::ZuluTime(), door::testing::AlphaCentral(), door::testing::MikesPlace()})
      dat.append(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
    WriteFile(dir_ + "/DIALDEX.DAT", dat);
    // UTF-8 for libvterm on the caller's side; the adapters' dosadapt is the
    // one built. The launcher takes neither from its environment.
    WriteFile(dir_ + "/dialdex-session.cfg", "board_name = " + kBoardName + "\nline_charset = utf8\ndosadapt = " +
                                                 DIALDEX_BIN_DIR "/dosadapt\n");
  }

  // The shipped zip adapter and transfer driver, in the places DIALDEX.CFG names.
  void InstallListTools() const {
    for (const char* d : {"/arc", "/Dsz", "/LISTS"}) fs::create_directories(dir_ + d);
    const std::string adapters = DIALDEX_SOURCE_DIR "/adapters/";
    for (const auto& [from, to] : {std::pair{"PKZIP.EXE", "/arc/PKZIP.EXE"}, std::pair{"DSZ.COM", "/Dsz/DSZ.COM"}}) {
      fs::copy_file(adapters + from, dir_ + to, fs::copy_options::overwrite_existing);
      ::chmod((dir_ + to).c_str(), 0755);
    }
  }
  SocketSession Session() const { return SocketSession{dir_ + "/DOOR32.SYS", kDoor32Tail, "1", dir_, {}}; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  SocketHost host_;
};

TEST_F(SocketLine, TelnetClientDrivesTheDoorOnTheHostsSocket) {
  const char* telnet = "/usr/bin/telnet";
  if (access(telnet, X_OK) != 0) GTEST_SKIP() << telnet << " is not installed";
  PtySession s(LaunchOptions{telnet, {"-8", "127.0.0.1", std::to_string(host_.Port())}, dir_, {}});
  ASSERT_TRUE(host_.AcceptAndStart(Session())) << s.Dump();

  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump() << host_.Stderr();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(12, "Page: 1 of 1", 20000)) << s.Dump();
  EXPECT_NE(s.RowText(8).find("ALPHA CENTRAL"), std::string::npos) << s.Dump();
  // The client echoes nothing itself (the door has the echo) and sends keys
  // at once; its own negotiation never shows as keys.
  s.Send("z");
  ASSERT_TRUE(s.WaitForRow(23, "0 to Quit:")) << s.Dump();
  s.Send("2\r");
  ASSERT_TRUE(s.WaitForRow(23, "Press ENTER to continue")) << s.Dump();
  EXPECT_NE(s.Dump().find("MIKE'S PLACE"), std::string::npos) << s.Dump();
  s.Send("\r");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(host_.WaitExit(), 0) << host_.Stderr();
  EXPECT_TRUE(s.WaitForText("Connection closed")) << s.Dump();
}

// The caller's program dies (the connection closes): at a key wait, and
// while the transfer driver waits for a receiver on its pty.
TEST_F(SocketLine, CallerGoneEndsTheDoorAsAHangUp) {
  InstallListTools();
  for (bool duringTransfer : {false, true}) {
    SCOPED_TRACE(duringTransfer ? "during the transfer" : "at the command bar");
    SocketHost host;
    PtySession s(LaunchOptions{TELNET_CALLER, {"127.0.0.1", std::to_string(host.Port())}, dir_, {}});
    ASSERT_TRUE(host.AcceptAndStart(Session())) << s.Dump();
    ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump() << host.Stderr();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForRow(23, "Command:", 20000)) << s.Dump();
    if (duringTransfer) {
      s.Send("l");
      ASSERT_TRUE(s.WaitForRow(23, "Packing Method Selection: ", 20000)) << s.Dump();
      s.Send("z");
      ASSERT_TRUE(s.WaitForRow(23, "Transfer Protocol Selection: ", 20000)) << s.Dump();
      s.Send("z");
      ASSERT_TRUE(s.WaitForRow(23, "Begin your Zmodem download now..", 20000)) << s.Dump();
    }
    ::kill(s.Pid(), SIGKILL);
    EXPECT_EQ(host.WaitExit(), 1) << host.Stderr();
  }
  // Each end in words, with the address the launcher found on the socket.
  const std::string log = ReadFile(dir_ + "/DIALDEX.LOG");
  const std::string end = "used, hang-up by \"ANN CALLER\" from 127.0.0.1\n";
  std::size_t ends = 0;
  for (std::size_t at = log.find(end); at != std::string::npos; at = log.find(end, at + 1)) ++ends;
  EXPECT_EQ(ends, 2u) << log;
}

TEST_F(SocketLine, ZmodemDownloadArrivesWholeThroughTheTelnetLayer) {
  for (const char* tool : {"/usr/bin/rz", "/usr/bin/sz", "/usr/bin/zip", "/usr/bin/unzip"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  InstallListTools();
  const test_support::TempDir inboxDir{"e2e"};
  const std::string inbox = inboxDir.Path();
  const std::string log = dir_ + "/rz.log";
  WriteFile(log, "");
  PtySession s(LaunchOptions{TELNET_CALLER,
                             {"127.0.0.1", std::to_string(host_.Port()), "--receive-dir", inbox, "--receive-log", log},
                             dir_,
                             {}});
  ASSERT_TRUE(host_.AcceptAndStart(Session()));
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump() << host_.Stderr();
  s.Send("\r");
  ASSERT_TRUE(s.WaitForRow(23, "Command:", 20000)) << s.Dump();
  const std::string page = s.RowText(8);

  s.Send("l");
  ASSERT_TRUE(s.WaitForRow(23, "Packing Method Selection: ", 20000)) << s.Dump();
  s.Send("z");
  ASSERT_TRUE(s.WaitForRow(23, "Transfer Protocol Selection: ", 20000)) << s.Dump();
  s.Send("z");
  // The transfer runs, and the door repaints the page after it.
  // (The log is looked at between short waits: rz may end with nothing new
  // on the screen.)
  bool rzDone = false;
  for (int i = 0; i < 600 && !rzDone; ++i) {
    rzDone = ReadFile(log).find("rz exit") != std::string::npos;
    if (!rzDone) s.Pump(100);
  }
  ASSERT_TRUE(rzDone) << s.Dump() << ReadFile(log);
  ASSERT_TRUE(s.WaitForRow(23, "Command:", 30000)) << s.Dump() << ReadFile(log);
  EXPECT_EQ(s.RowText(8), page) << s.Dump();
  EXPECT_NE(ReadFile(log).find("rz exit 0"), std::string::npos) << ReadFile(log);

  // What arrived is the archive byte for byte, 0xFF bytes and all.
  const std::string sent = ReadFile(dir_ + "/LISTS/BBSLIST.ZIP");
  ASSERT_GE(std::count(sent.begin(), sent.end(), '\xFF'), 3) << "the archive should hold 0xFF bytes";
  const std::string received = ReadFile(inbox + "/BBSLIST.ZIP");
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the archive arrived changed";
  ASSERT_EQ(std::system(("cd '" + inbox + "' && unzip -q -d out BBSLIST.ZIP").c_str()), 0);
  std::string expected = door::testing::Fixture("three.txt");
  const std::string board = "TEST BOARD";
  expected.replace(expected.find(board), board.size(), kBoardName);
  EXPECT_EQ(ReadFile(inbox + "/out/BBSLIST.TXT"), expected);

  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(host_.WaitExit(), 0) << host_.Stderr();
}

}  // namespace
}  // namespace dialdex::e2e
