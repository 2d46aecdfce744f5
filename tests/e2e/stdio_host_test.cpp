// The door under a host that runs it in stdio mode (stdio_host: the door on
// a pty, every LF to the caller turned into CR LF, CP437 re-encoded as UTF-8
// for a UTF-8 caller), called with dialdex-call: the List command's Zmodem
// download arrives for a CP437 caller (the driver escapes control bytes); a
// caller whose bytes are re-encoded is told, and nothing hangs; a host that
// drops the pty in the middle of the transfer ends the door as a hang-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/demo_board.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const char* kDoor32 = "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n1\r\n";

class StdioHost : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/rz", "/usr/bin/sz", "/usr/bin/zip", "/usr/bin/unzip"})
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    // One level down, so that the demo settings' "..\ADAPTERS\" is ours.
    fs::create_directories(board_);
    CopyDemoBoard(board_);
    InstallAdapters(temp_.Path() + "/ADAPTERS");
    WriteFile(board_ + "/DOOR32.SYS", kDoor32);
    fs::create_directories(inbox_);
  }

  // The host with the door on its pty, and the caller once it listens.
  void Call(const std::vector<std::string>& hostOptions, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& terminalType) {
    std::vector<std::string> args = hostOptions;
    for (const char* a : {"--", DIALDEX_BIN_DIR "/dialdex-session"}) args.emplace_back(a);
    args.push_back(board_ + "/DOOR32.SYS");
    args.emplace_back("1");
    args.push_back(board_);
    // What the door is to be given goes in the launcher's settings: it takes
    // nothing for the door from its own environment.
    if (!demoSettings_) demoSettings_ = ReadFile(board_ + "/dialdex-session.cfg");
    std::string settings = *demoSettings_ + "\n";
    for (const auto& [name, value] : env) {
      if (name == "DIALDEX_CHARSET") settings += "line_charset = " + value + "\n";
      if (name == "DIALDEX_LINE_RECODES") settings += "line_recodes = " + value + "\n";
    }
    WriteFile(board_ + "/dialdex-session.cfg", settings);
    host_ = std::make_unique<PtySession>(LaunchOptions{STDIO_HOST, args, board_, {}});
    ASSERT_TRUE(host_->WaitForText("listening on port")) << host_->Dump();
    std::string row = host_->RowText(1);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    const std::string port = row.substr(row.rfind(' ') + 1);
    caller_ = std::make_unique<PtySession>(LaunchOptions{
        TELNET_CALLER, {"--receive-dir", inbox_, "--terminal-type", terminalType, "127.0.0.1", port}, inbox_, {}});
    ASSERT_TRUE(C().WaitForRow(23, "Press Any Key...", 20000)) << C().Dump();
    C().Send("\r");
    ASSERT_TRUE(C().WaitForRow(23, "Command:", 20000)) << C().Dump();
  }

  void ListByZipAndZmodem() {
    C().Send("l");
    ASSERT_TRUE(C().WaitForRow(23, "Packing Method Selection: ", 20000)) << C().Dump();
    C().Send("z");
    ASSERT_TRUE(C().WaitForRow(23, "Transfer Protocol Selection: ", 20000)) << C().Dump();
    C().Send("z");
  }

  // rz's log says it is done; its messages and exit code.
  std::string RzDone() {
    const std::string log = inbox_ + "/rz.log";
    for (int i = 0; i < 600; ++i) {
      if (fs::exists(log) && ReadFile(log).find("rz exit") != std::string::npos) return ReadFile(log);
      C().Pump(100);
    }
    return "";
  }

  void Quit() {
    C().Send("q");
    ASSERT_TRUE(C().WaitForText("quit?")) << C().Dump();
    C().Send("y");
    EXPECT_EQ(host_->WaitExit(20000), 0) << host_->Dump();
  }

  PtySession& C() { return *caller_; }

  test_support::TempDir temp_{"e2e"};
  std::string board_ = temp_.Path() + "/board";
  std::string inbox_ = temp_.Path() + "/inbox";
  std::optional<std::string> demoSettings_;
  std::unique_ptr<PtySession> host_;
  std::unique_ptr<PtySession> caller_;
};

TEST_F(StdioHost, ZmodemDownloadArrivesForACp437Caller) {
  ASSERT_NO_FATAL_FAILURE(Call({}, {{"DIALDEX_CHARSET", "cp437"}}, "ANSI"));
  ASSERT_NO_FATAL_FAILURE(ListByZipAndZmodem());
  const std::string log = RzDone();
  ASSERT_NE(log.find("rz exit 0"), std::string::npos) << log << C().Dump();
  ASSERT_TRUE(C().WaitForRow(23, "Command:", 30000)) << C().Dump();
  // The archive as the door made it, and the list in it.
  EXPECT_EQ(ReadFile(inbox_ + "/BBSLIST.ZIP"), ReadFile(board_ + "/BBSLIST.ZIP"));
  ASSERT_EQ(std::system(("cd '" + inbox_ + "' && unzip -q -d out BBSLIST.ZIP").c_str()), 0);
  EXPECT_NE(ReadFile(inbox_ + "/out/BBSLIST.TXT").find("THE DIALDEX DEMO BOARD"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Quit());
}

// Re-encoded on the way: the host says so (it re-encodes for a UTF-8
// caller), or the door itself sends UTF-8 on the pty.
TEST_F(StdioHost, ACallerWhoseBytesAreReEncodedIsToldAndNothingHangs) {
  struct Case {
    const char* what;
    std::vector<std::string> hostOptions;
    std::vector<std::pair<std::string, std::string>> env;
  } cases[] = {
      {"the host re-encodes", {"--utf8"}, {{"DIALDEX_CHARSET", "cp437"}, {"DIALDEX_LINE_RECODES", "yes"}}},
      {"the door sends UTF-8", {}, {{"DIALDEX_CHARSET", "utf8"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(inbox_);
    fs::create_directories(inbox_);
    ASSERT_NO_FATAL_FAILURE(Call(c.hostOptions, c.env, "xterm-256color"));
    ASSERT_NO_FATAL_FAILURE(ListByZipAndZmodem());
    ASSERT_TRUE(C().WaitForRow(23, "Downloads need a binary line.  Press Any Key..", 20000)) << C().Dump();
    C().Send(" ");
    ASSERT_TRUE(C().WaitForRow(23, "Command:", 20000)) << C().Dump();
    EXPECT_FALSE(fs::exists(inbox_ + "/rz.log")) << "no transfer started";
    EXPECT_NE(ReadFile(board_ + "/DIALDEX.LOG").find("the list was not sent by Zmodem"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(Quit());
  }
}

TEST_F(StdioHost, AHostThatDropsThePtyMidTransferEndsTheDoorAsAHangUp) {
  ASSERT_NO_FATAL_FAILURE(Call({"--hang-up-in-transfer"}, {{"DIALDEX_CHARSET", "cp437"}}, "ANSI"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(ListByZipAndZmodem());
  EXPECT_EQ(host_->WaitExit(30000), 1) << host_->Dump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(host_->WaitForText("door exit 1")) << host_->Dump();
  const std::string log = ReadFile(board_ + "/DIALDEX.LOG");
  EXPECT_NE(log.find("DSZ.COM ended: the caller hung up"), std::string::npos) << log;
  EXPECT_NE(log.find("hang-up"), std::string::npos) << log;
  // The caller's side ends too, rz with it.
  EXPECT_TRUE(C().WaitForText("Connection closed", 20000)) << C().Dump();
}

}  // namespace
}  // namespace dialdex::e2e

namespace dialdex::e2e {
namespace {

// Ctrl-] while rz waits on a line that has stopped ends the call at once,
// rz with it; the door takes it as a hang-up.
TEST_F(StdioHost, CtrlRightBracketEndsTheCallWhileRzRuns) {
  ASSERT_NO_FATAL_FAILURE(Call({"--stall-in-transfer"}, {{"DIALDEX_CHARSET", "cp437"}}, "ANSI"));
  ASSERT_NO_FATAL_FAILURE(ListByZipAndZmodem());
  // The screen is quiet meanwhile: the log is looked at between short waits.
  for (int i = 0; i < 200 && !fs::exists(inbox_ + "/rz.log"); ++i) C().Pump(100);
  ASSERT_TRUE(fs::exists(inbox_ + "/rz.log")) << C().Dump();
  C().Pump(1000);  // rz has what came before the line stopped, and waits
  ASSERT_EQ(ReadFile(inbox_ + "/rz.log").find("rz exit"), std::string::npos) << "rz should still be waiting";
  const auto start = std::chrono::steady_clock::now();
  C().Send("\x1d");
  EXPECT_TRUE(C().WaitForText("Connection closed", 10000)) << C().Dump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_NE(ReadFile(inbox_ + "/rz.log").find("rz exit"), std::string::npos) << "rz was ended";
  // The host hangs the door up once its caller has gone.
  EXPECT_EQ(host_->WaitExit(20000), 1) << host_->Dump();
  EXPECT_NE(ReadFile(board_ + "/DIALDEX.LOG").find("DSZ.COM ended: the caller hung up"), std::string::npos);
}

}  // namespace
}  // namespace dialdex::e2e
