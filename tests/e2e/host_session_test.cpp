// The door under a host: host files written by the host stand-in, found
// through the host path of DIALDEX.CFG; the status line, the ANSI refusal and
// the time limit as the caller meets them.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "present_host/host_file_images.h"
#include "support/board_list.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

using present_host::StandInHostFiles;
using present_host::StandInUser;

class HostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    hostDir_ = dir_ + "/host";
    std::filesystem::create_directories(hostDir_);
    // Line 1 is the host path; the rest as a sysop might leave them.
    WriteFile(dir_ + "/DIALDEX.CFG", test_support::DoorConfigText(hostDir_));
    WriteFile(dir_ + "/DIALDEX.DAT", test_support::BoardListBytes(15));
    files_.dataDir = hostDir_ + "/";
  }
  // Logged on `minutesAgo` minutes before now (local time).
  void LogOn(int minutesAgo) { test_support::SetLogonMinutesAgo(files_, minutesAgo); }
  void WriteHost() { ASSERT_TRUE(present_host::WriteHostFiles(hostDir_, "", files_)); }
  void Launch(bool writeHost = true) {
    if (writeHost) WriteHost();
    session_ = std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir_, {}});
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
    S().Send(" ");
  }
  // The line on row 25 is one of these (the minute may turn while the door starts).
  bool WaitForStatus(const std::vector<std::string>& lines) {
    return S().WaitUntil([&] {
      std::string row = S().RowText(25);
      for (const std::string& l : lines) {
        std::string padded = l;
        padded.resize(80, ' ');
        if (row == padded) return true;
      }
      return false;
    });
  }
  void AgeConfigFile() {
    utimbuf old{946684800, 946684800};
    utime((hostDir_ + "/CONFIG.SL2").c_str(), &old);
  }
  bool ConfigWrittenBack() {
    struct stat st {};
    stat((hostDir_ + "/CONFIG.SL2").c_str(), &st);
    return st.st_mtime > 946684800;
  }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path(), hostDir_;
  StandInHostFiles files_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(HostRun, StatusLineOfTheFirstExample) {
  files_.users = {StandInUser{"ANN CALLER", 20, 10}};
  files_.node = 1;
  files_.nodeCount = 1;
  files_.timeLimit = 60;
  files_.flagS = files_.flagC = true;
  files_.statusFg = 14;
  files_.statusBg = 1;
  LogOn(5);
  Launch();
  ASSERT_TRUE(WaitForStatus({" User: ANN CALLER                Access:  20/ 10  Time: 5/  60 Node 1  SaCnl",
                             " User: ANN CALLER                Access:  20/ 10  Time: 6/  60 Node 1  SaCnl"}))
      << S().Dump();
  ScreenCell c = S().Cell(2, 25);
  EXPECT_EQ(c.fg, 14);
  EXPECT_EQ(c.bg, 1);
  EXPECT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  S().Send("q");
  ASSERT_TRUE(S().WaitForRow(23, "Are you sure you want to quit?")) << S().Dump();
  S().Send("y");
  EXPECT_EQ(S().WaitExit(), 0) << S().Dump();
}

TEST_F(HostRun, StatusLineOfTheSecondExampleOnAMultinodeSystem) {
  files_.users = {StandInUser{"SOMEONE ELSE", 1, 1}, StandInUser{"ANN CALLER", 255, 100}};
  files_.userRecordNumber = 2;
  files_.node = 12;
  files_.nodeCount = 16;
  files_.timeLimit = 1440;
  files_.flagS = files_.flagA = files_.flagC = files_.flagNl = files_.flagI = true;
  LogOn(123);
  Launch();
  ASSERT_TRUE(WaitForStatus({" User: ANN CALLER                Access: 255/100  Time: 123/1440 Node 12 SACNlI",
                             " User: ANN CALLER                Access: 255/100  Time: 124/1440 Node 12 SACNlI"}))
      << S().Dump();
}

TEST_F(HostRun, LongNameAndWideAccessLevel) {
  files_.users = {StandInUser{std::string(30, 'W'), 1000, 5}};
  files_.timeLimit = 60;
  LogOn(5);
  Launch();
  std::string name(30, 'W');  // cut to 79 characters: "nl" loses its l
  ASSERT_TRUE(WaitForStatus({" User: " + name + " Access: 1000/  5Time: 5/  60 Node 1  sacn",
                             " User: " + name + " Access: 1000/  5Time: 6/  60 Node 1  sacn"}))
      << S().Dump();
}

TEST_F(HostRun, CallerWithoutAnsiIsRefused) {
  files_.ansi = 0;
  LogOn(5);
  Launch();
  ASSERT_TRUE(S().WaitForRow(1, "This program REQUIRES Ansi.")) << S().Dump();
  EXPECT_EQ(S().WaitExit(), 1);
}

TEST_F(HostRun, TimeUsedUpEndsTheCallAndWritesTheConfigBack) {
  files_.timeLimit = 5;
  LogOn(5);
  WriteHost();
  AgeConfigFile();  // only a refresh writes the file; the session start reads it
  Launch(false);
  ASSERT_TRUE(S().WaitForRow(1, "Time Limit Exceeded!")) << S().Dump();
  EXPECT_EQ(S().WaitExit(), 1);
  EXPECT_TRUE(ConfigWrittenBack());
  EXPECT_EQ(std::filesystem::file_size(hostDir_ + "/CONFIG.SL2"), 6858u);
}

TEST_F(HostRun, PagingLeavesTheStatusLineAlone) {
  files_.users = {StandInUser{"ANN CALLER", 20, 10}};
  LogOn(5);
  Launch();
  ASSERT_TRUE(S().WaitUntil([&] { return S().RowText(25).find("ANN CALLER") != std::string::npos; }))
      << S().Dump();
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  // The host renames the caller; paging does not look.
  files_.users = {StandInUser{"BOB RENAMED", 20, 10}};
  WriteHost();
  S().Send("n");
  ASSERT_TRUE(S().WaitForText("BOARD 011")) << S().Dump();
  S().Send("p");
  ASSERT_TRUE(S().WaitForText("BOARD 001")) << S().Dump();
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_NE(S().RowText(25).find("ANN CALLER"), std::string::npos) << S().Dump();
  // Any other command refreshes it.
  S().Send("g");
  ASSERT_TRUE(S().WaitForRow(23, "Goto which page?")) << S().Dump();
  S().Send("0\r");
  EXPECT_TRUE(S().WaitUntil([&] { return S().RowText(25).find("BOB RENAMED") != std::string::npos; }))
      << S().Dump();
}

}  // namespace
}  // namespace dialdex::e2e
