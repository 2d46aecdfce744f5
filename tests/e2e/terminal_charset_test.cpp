// The caller's terminal decides the charset on a telnet line
// (DIALDEX_CHARSET=terminal, as the node script sets it): a terminal that
// names itself xterm-256color gets UTF-8 box characters, one that names
// itself ANSI or nothing gets raw CP437 (which libvterm, fed UTF-8, shows as
// U+FFFD). Both ways a call comes: the door asking on the host's socket, and
// telnetd asking and setting TERM on a pty.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/demo_board.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/socket_host.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const char* kDoor32Tail = "38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n1\r\n";
const std::string kBox = "\xE2\x95\x90";          // ═, the page's double rule
const std::string kReplacement = "\xEF\xBF\xBD";  // what raw CP437 is to libvterm

struct Case {
  const char* terminalType;  // what dialdex-call answers; "" answers none
  bool utf8;
};
const Case kCases[] = {{"xterm-256color", true}, {"ANSI", false}, {"", false}};

// The demo board, and a caller's call up to the first page of it.
class TerminalCharset : public ::testing::Test {
 protected:
  void SetUp() override {
    // One level down, so that the demo settings' "..\ADAPTERS\" names a
    // directory of ours and not one in /tmp, which strict modes refuse.
    fs::create_directory(dir_);
    CopyDemoBoard(dir_);
    // As the node script asks it of the launcher.
    WriteFile(dir_ + "/dialdex-session.cfg", ReadFile(dir_ + "/dialdex-session.cfg") + "\nline_charset = terminal\n");
  }

  static std::vector<std::string> CallArgs(const Case& c, int port) {
    return {"--terminal-type", c.terminalType, "127.0.0.1", std::to_string(port)};
  }

  static void ExpectCharset(PtySession& s, const Case& c) {
    ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText("Page: ", 20000)) << s.Dump();
    const std::string screen = s.Dump();
    EXPECT_EQ(screen.find(kBox) != std::string::npos, c.utf8) << screen;
    EXPECT_EQ(screen.find(kReplacement) != std::string::npos, !c.utf8) << screen;
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path() + "/board";
};

TEST_F(TerminalCharset, TheDoorAsksOnTheHostsSocket) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("terminal type \"") + c.terminalType + "\"");
    SocketHost host;
    PtySession s(LaunchOptions{TELNET_CALLER, CallArgs(c, host.Port()), dir_, {}});
    const SocketSession session{dir_ + "/DOOR32.SYS", kDoor32Tail, "1", dir_, {}};
    ASSERT_TRUE(host.AcceptAndStart(session)) << s.Dump();
    ExpectCharset(s, c);
    s.Send("\x1d");  // the caller leaves
    EXPECT_EQ(host.WaitExit(), 1) << host.Stderr();
  }
}

TEST_F(TerminalCharset, TelnetdAsksAndSetsTermOnThePty) {
  const char* telnetd = "/usr/sbin/telnetd";
  const char* socat = "/usr/bin/socat";
  for (const char* p : {telnetd, socat})
    if (access(p, X_OK) != 0) GTEST_SKIP() << p << " is not installed";
  WriteFile(dir_ + "/DOOR32.SYS", std::string("2\r\n0\r\n") + kDoor32Tail);
  const std::string node = dir_ + "/node.sh";
  WriteFile(node, "#!/bin/sh\nexec '" DIALDEX_BIN_DIR "/dialdex-session' '" + dir_ +
                      "/DOOR32.SYS' 1 '" + dir_ + "'\n");
  ::chmod(node.c_str(), 0755);

  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("terminal type \"") + c.terminalType + "\"");
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    // socat plays inetd; it says on its terminal when it listens.
    PtySession server(LaunchOptions{socat,
                                    {"-d", "-d", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                                     std::string("EXEC:") + telnetd + " -h -E " + node + ",nofork"},
                                    dir_,
                                    {}});
    ASSERT_TRUE(server.WaitForText("listening on")) << server.Dump();
    PtySession s(LaunchOptions{TELNET_CALLER, CallArgs(c, port), dir_, {}});
    ExpectCharset(s, c);
    s.Send("\x1d");
    EXPECT_TRUE(s.WaitForText("Connection closed")) << s.Dump();
  }
}

}  // namespace
}  // namespace dialdex::e2e
