// The door under the session launcher: a drop file in, the host files out, the
// door on the caller's line with the host's resident part present, the node's
// local screen in the monitor file, and a call over loopback telnet.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/monitor_file.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/socket_host.h"
#include "support/board_list.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

// Runs the built launcher and monitor programs from outside and judges them by exit code, by the
// text on a pseudo-terminal and by the files they leave. The fixture fills a fresh board directory
// with settings and a board list, and the launcher tests add a drop file before they start
// anything. Interactive sessions go through PtySession, refusals through RunLauncher, which gives
// the launcher no terminal. Two pictures are compared: the caller's screen, and the node's monitor
// file read as 80 by 25 cells. That file changes while the door runs, so the tests wait for a
// row's text before they trust its contents.
extern char** environ;

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

std::string Door32(int commType, const std::string& end) {
  const char* lines[] = {nullptr, "0", "38400", "TEST HOST 1.0", "7", "Ann Real", "ANN CALLER", "20", "45", "1", "2"};
  std::string s = std::to_string(commType) + end;
  for (int i = 1; i < 11; ++i) s += std::string(lines[i]) + end;
  return s;
}

class LauncherRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kSession.c_str(), X_OK), 0) << "build dialdex-session first";
    WriteFile(dir_ + "/DIALDEX.CFG", test_support::DoorConfigText());
    WriteFile(dir_ + "/DIALDEX.DAT", test_support::BoardListBytes(15));
    WriteFile(dir_ + "/dialdex-session.cfg",
              "board_name = LOOPBACK BOARD\nnode_count = 4\nstatus_fg = 14\nstatus_bg = 4\nflags = SC\n");
  }
  std::string Monitor() const { return ReadFile(dir_ + "/HOST/NODE2.SCR"); }
  // The monitor file follows the caller's picture within a fraction of a
  // second: waits until its row shows `text`.
  bool MonitorRowShows(int row, const std::string& text, int timeoutMs = 5000) const {
    return e2e::MonitorRowShows(dir_ + "/HOST/NODE2.SCR", row, text, timeoutMs);
  }

  // Must stay declared before dir_, which is initialised from it. It also keeps the directory
  // alive for as long as the test runs.
  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

TEST_F(LauncherRun, TelnetCallerNeverSeesTheStatusLineTheMonitorShowsItAtOnce) {
  WriteFile(dir_ + "/DOOR32.SYS", Door32(2, "\r\n"));
  PtySession s(LaunchOptions{kSession, {dir_ + "/DOOR32.SYS", "2", dir_}, dir_, {}});
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(19, "Page:")) << s.Dump();
  // The door has drawn the status line before it showed the page; the
  // monitor file follows the caller's picture.
  ASSERT_TRUE(MonitorRowShows(19, "Page:"));
  std::string image = Monitor();
  ASSERT_EQ(image.size(), 4000u);
  std::string line = MonitorRow(image, 25);
  EXPECT_EQ(line.substr(0, 50), " User: ANN CALLER                Access:  20/  0  ");
  EXPECT_NE(line.find("/  45 Node 2  SaCnl "), std::string::npos) << line;
  EXPECT_EQ(MonitorCell(image, 2, 25).second, 0x4E);
  EXPECT_EQ(MonitorCell(image, 77, 25).second, 0x4E);  // the line is 77 long
  // The rest of the local screen is the caller's page.
  EXPECT_NE(MonitorRow(image, 19).find("Page:"), std::string::npos);
  EXPECT_EQ(s.RowText(25), std::string(80, ' '));

  // A command that refreshes the status line (Zoom, then back), and the end.
  s.Send("z");
  ASSERT_TRUE(s.WaitForRow(23, "0 to Quit:")) << s.Dump();
  s.Send("1\r");
  ASSERT_TRUE(s.WaitForRow(23, "Press ENTER to continue")) << s.Dump();
  s.Send("\r");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  EXPECT_TRUE(MonitorRowShows(25, " User: ANN CALLER")) << MonitorRow(Monitor(), 25);
  EXPECT_EQ(s.RowText(25), std::string(80, ' '));
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(s.WaitExit(), 0);
  // The row checks see only the screen of the moment. Searching the whole output also catches a
  // status line that was sent and then wiped.
  EXPECT_EQ(s.Output().find("User: "), std::string::npos) << "the status line went down the line";
  EXPECT_EQ(s.Output().find("ANN CALLER"), std::string::npos);
}

TEST_F(LauncherRun, LocalSessionShowsTheStatusLineOnItsOwnScreen) {
  WriteFile(dir_ + "/DOOR32.SYS", Door32(0, "\n"));
  PtySession s(LaunchOptions{kSession, {dir_ + "/DOOR32.SYS", "2", dir_}, dir_, {}});
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(25, " User: ANN CALLER")) << s.Dump();
  // The row may arrive in more than one read: wait for its end as well.
  EXPECT_TRUE(s.WaitForRow(25, "/  45 Node 2  SaCnl")) << s.RowText(25);
  ScreenCell c = s.Cell(2, 25);
  EXPECT_EQ(c.fg, 14);
  EXPECT_EQ(c.bg, 4);
  EXPECT_TRUE(MonitorRowShows(25, " User: ANN CALLER")) << MonitorRow(Monitor(), 25);
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(s.WaitExit(), 0);
}

// Runs the launcher without a terminal; gives its exit code and stderr.
int RunLauncher(const std::vector<std::string>& args, std::string& err) {
  // A directory of its own keeps the captured stderr out of the board directory under test.
  const test_support::TempDir temp{"e2e"};
  std::string errFile = temp / "stderr";
  std::string cmd = "'" + kSession + "'";
  // Arguments are wrapped in single quotes for the shell, so none may contain a single quote
  // itself.
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " </dev/null >/dev/null 2>'" + errFile + "'";
  int status = std::system(cmd.c_str());
  err = ReadFile(errFile);
  // A status that is not a normal exit becomes -1, which no expected exit code can match.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LauncherRun, BadDropFilesEndWithOneLineAndNoHostFile) {
  std::string good = Door32(2, "\r\n");
  // The search runs from the end because the file also begins with "2\r\n", the comm type; a
  // forward search would cut at 0 and leave an empty file.
  std::string tenLines = good.substr(0, good.rfind("2\r\n"));
  std::string wordForLevel = good;
  // The line ends on both sides make the match a whole line, and 6 is their four bytes plus the
  // two digits.
  wordForLevel.replace(wordForLevel.find("\r\n20\r\n"), 6, "\r\nhigh\r\n");
  std::string negativeTime = good;
  negativeTime.replace(negativeTime.find("\r\n45\r\n"), 6, "\r\n-45\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {tenLines, "line 11: node number is missing"},
      {wordForLevel, "line 8 (security level) is not a number"},
      {negativeTime, "line 9 (minutes left) is negative"},
  };
  for (const auto& [text, expect] : cases) {
    SCOPED_TRACE(expect);
    WriteFile(dir_ + "/DOOR32.SYS", text);
    std::string err;
    EXPECT_EQ(RunLauncher({dir_ + "/DOOR32.SYS", "2", dir_}, err), 65);
    EXPECT_NE(err.find(expect), std::string::npos) << err;
    // An empty err would pass this alone, as size() - 1 wraps round to npos; the text check above
    // rules that out.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line
    // All cases share one directory, so the good file has to come after the loop: its HOST
    // directory would make this check fail.
    EXPECT_FALSE(fs::exists(dir_ + "/HOST")) << "a host file was written";
  }
  // The same file fixed: the host files are written (the door then fails
  // for want of a terminal, which is not the launcher's business).
  WriteFile(dir_ + "/DOOR32.SYS", good);
  std::string err;
  RunLauncher({dir_ + "/DOOR32.SYS", "2", dir_}, err);
  // The exit code is ignored on purpose. A missing file still fails the test, because file_size
  // throws.
  EXPECT_EQ(fs::file_size(dir_ + "/HOST/NODE2/CONFIG.SL2"), 6858u);
  EXPECT_EQ(fs::file_size(dir_ + "/HOST/USER.SL2"), 12u + 256);
  EXPECT_EQ(fs::file_size(dir_ + "/HOST/NODES.SL2"), 5u * 128);
}

TEST_F(LauncherRun, BadArgumentsAndAHostPathInTheDoorConfigAreRefused) {
  WriteFile(dir_ + "/DOOR32.SYS", Door32(2, "\r\n"));
  const std::string drop = dir_ + "/DOOR32.SYS";
  struct Case {
    std::vector<std::string> args;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {{drop, "0", dir_}, "node must be a number from 1 to 255"},
      {{drop, "two", dir_}, "node must be a number from 1 to 255"},
      {{drop, "2", dir_ + "/nowhere"}, "is not a directory"},
      {{drop, "2"}, "usage:"},
      {{"--settings", dir_ + "/none.cfg", drop, "2", dir_}, "none.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    std::string err;
    EXPECT_NE(RunLauncher(c.args, err), 0);
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
  // The door would read CONFIG.SL2 from the host path, not the node's.
  WriteFile(dir_ + "/DIALDEX.CFG", "C:\\SL\r\n\r\n");
  std::string err;
  EXPECT_EQ(RunLauncher({drop, "2", dir_}, err), 64);
  EXPECT_NE(err.find("names a host path"), std::string::npos) << err;
  // Covers the refusals in the loop above as well, since they used the same board directory.
  EXPECT_FALSE(fs::exists(dir_ + "/HOST"));
}

TEST_F(LauncherRun, MonitorShowsTheNodeScreenLiveAndQuitsOnQ) {
  const std::string file = dir_ + "/NODE5.SCR";
  PtySession m(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-monitor", {file}, dir_, {}});
  ASSERT_TRUE(m.WaitForText("No node screen yet")) << m.Dump();
  // Writes a whole screen of 2000 blank cells with the text on row 25, whose first cell is at byte
  // 24 * 80 * 2 = 3840. The text may be at most 80 characters, or it would run past the image.
  auto put = [&](const std::string& text, int attr) {
    std::string image;
    for (int i = 0; i < 2000; ++i) image += std::string{' ', '\x07'};
    for (std::size_t i = 0; i < text.size(); ++i) {
      image[(24 * 80 + i) * 2] = text[i];
      image[(24 * 80 + i) * 2 + 1] = static_cast<char>(attr);
    }
    WriteFile(file + ".new", image);
    // A rename swaps the file in one step, so the monitor cannot read a half-written image. It
    // also puts a new file at the name, so the second put shows that the monitor follows the name,
    // not the file it first opened.
    fs::rename(file + ".new", file);  // as the door replaces it
  };
  put(" User: FIRST", 0x4E);
  ASSERT_TRUE(m.WaitForRow(25, " User: FIRST")) << m.Dump();
  EXPECT_EQ(m.Cell(2, 25).fg, 14);
  EXPECT_EQ(m.Cell(2, 25).bg, 4);
  put(" User: SECOND", 0x1F);
  ASSERT_TRUE(m.WaitForRow(25, " User: SECOND")) << m.Dump();
  // Attribute 0x1F has background 1 in its high half, so the colours are seen to change along with
  // the text.
  EXPECT_EQ(m.Cell(2, 25).bg, 1);
  m.Send("q");
  EXPECT_EQ(m.WaitExit(), 0);
}

// --- telnet over loopback ---------------------------------------------------

// True once something listens on 127.0.0.1:port (read from the kernel's
// table, so that no connection is spent on asking).
bool Listening(int port) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char want[32];
  std::snprintf(want, sizeof want, "0100007F:%04X", port);
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == want && state == "0A") return true;
  }
  return false;
}

TEST_F(LauncherRun, TelnetCallOverLoopbackReachesTheFirstPage) {
  const char* telnetd = "/usr/sbin/telnetd";
  const char* socat = "/usr/bin/socat";
  const char* telnet = "/usr/bin/telnet";
  for (const char* p : {telnetd, socat, telnet})
    if (access(p, X_OK) != 0) GTEST_SKIP() << p << " is not installed";

  WriteFile(dir_ + "/DOOR32.SYS", Door32(2, "\r\n"));
  // What telnetd runs in place of login: the node's session.
  std::string node = dir_ + "/node.sh";
  WriteFile(node, "#!/bin/sh\nDIALDEX_CHARSET=utf8 exec '" + kSession + "' '" + dir_ + "/DOOR32.SYS' 2 '" + dir_ + "'\n");
  chmod(node.c_str(), 0755);

  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
  std::string exec = std::string("EXEC:") + telnetd + " -h -E " + node + ",nofork";
  std::vector<std::string> argv = {socat, listen, exec};
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t server = -1;
  ASSERT_EQ(posix_spawn(&server, socat, nullptr, nullptr, cargv.data(), environ), 0);
  struct Reap {
    pid_t pid;
    ~Reap() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } reap{server};
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Listening(port) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Listening(port)) << "socat did not start listening";

  PtySession s(LaunchOptions{telnet, {"127.0.0.1", std::to_string(port)}, dir_, {}});
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(19, "Page: 1", 20000)) << s.Dump();
  EXPECT_NE(s.RowText(8).find("BOARD 001"), std::string::npos) << s.Dump();
  EXPECT_EQ(s.RowText(25), std::string(80, ' '));
  EXPECT_TRUE(MonitorRowShows(25, " User: ANN CALLER")) << MonitorRow(Monitor(), 25);
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_TRUE(s.WaitForText("Connection closed")) << s.Dump();
  // telnetd hands the node a pty, not the socket: the caller is still named
  // by the address of the connection telnetd serves.
  const std::string log = ReadFile(dir_ + "/DIALDEX.LOG");
  EXPECT_NE(log.find("session start: caller ANN CALLER from 127.0.0.1, comm type 2 (telnet)"), std::string::npos) << log;
  EXPECT_NE(log.find("quit by \"ANN CALLER\" from 127.0.0.1\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace dialdex::e2e
