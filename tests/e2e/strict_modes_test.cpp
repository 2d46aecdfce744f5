// The programs on a board another local account can reach: strict modes
// refuse what that account could have planted before anything is read or
// run, and where the sysop turned them off, no planted FIFO, device, endless
// file, second spelling or directory link steers a read or a write. The
// attacker is the account nobody, through setpriv; what it aims at stays
// byte for byte.
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/socket_host.h"
#include "support/temp_dir.h"
#include "support/board_list.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kDoor = DIALDEX_BIN_DIR "/dialdex";
const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";
const std::string kMonitor = DIALDEX_BIN_DIR "/dialdex-monitor";
const Env kStrictOff = {{"DIALDEX_STRICT_MODES", "no"}};
const std::string kDoor32 = "0\r\n0\r\n38400\r\nHOST\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n2\r\n";

std::string ListFile() { return test_support::RecordBytes("ALPHA BOARD", "(555)010-0000"); }

// A shell command run as another local account; its exit status.
int AsOther(const std::string& command) {
  const std::string quoted = "'" + command + "'";
  return std::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c " + quoted).c_str());
}

// A board in BOARD under a directory of ours others may enter: the list, the
// door's settings (archivers in ARC/, drivers in DSZ/, the archive in
// LISTS/), the drop file, and a private file of the sysop's.
class StrictModes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "plants files as another account: needs root";
    ::chmod(temp_.Path().c_str(), 0755);
    for (const char* d : {"BOARD/ARC", "BOARD/DSZ", "BOARD/LISTS", "private"}) fs::create_directories(temp_ / d);
    ::chmod((temp_ / "private").c_str(), 0700);
    WriteFile(board_ + "/DIALDEX.DAT", ListFile());
    WriteFile(board_ + "/DIALDEX.CFG", "\r\n" + board_ + "/DSZ/\r\nsz\r\nsb\r\nsx\r\n" + board_ + "/ARC/\r\n" + board_ +
                                           "/LISTS/\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n");
    WriteFile(board_ + "/DOOR32.SYS", kDoor32);
    WriteFile(Victim(), "the sysop's private file\n");
    ::chmod(Victim().c_str(), 0600);
    victimBytes_ = ReadFile(Victim());
  }
  // Mode 1777, as a board shared by hand often is: the other account may add
  // names, though not touch the sysop's.
  void ShareBoard() { ::chmod(board_.c_str(), 01777); }
  std::string Victim() const { return temp_ / "private/victim"; }
  std::string Marker() const { return temp_ / "private/ran"; }
  // A program of the other account's that leaves a mark where only the
  // door's user could.
  void PlantProgram(const std::string& path) {
    WriteFile(path, "#!/bin/sh\necho ran > " + Marker() + "\n");
    ::chmod(path.c_str(), 0755);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  std::unique_ptr<PtySession> Door(Env env = {}) {
    return std::make_unique<PtySession>(LaunchOptions{kDoor, {}, board_, std::move(env)});
  }
  std::unique_ptr<PtySession> Session(Env env = {}) {
    return std::make_unique<PtySession>(
        LaunchOptions{kSession, {board_ + "/DOOR32.SYS", "2", board_}, board_, std::move(env)});
  }
  // Through the welcome screen to the command bar, then quit.
  static void QuitFromTheCommandBar(PtySession& s) {
    ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
    s.Send("Q");
    ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
    s.Send("Y");
    EXPECT_EQ(s.WaitExit(), 0) << s.Dump();
  }
  void ExpectRefused(PtySession& s, const std::string& line) {
    EXPECT_EQ(s.WaitExit(), 5) << s.Dump();
    EXPECT_NE(s.Output().find(line), std::string::npos) << s.Output();
    EXPECT_EQ(ReadFile(Victim()), victimBytes_);
    EXPECT_FALSE(fs::exists(Marker()));
  }

  test_support::TempDir temp_{"e2e"};
  std::string board_ = temp_ / "BOARD";
  std::string victimBytes_;
};

// ---- Planted settings ----

TEST_F(StrictModes, PlantedSessionSettingsRunNothing) {
  ShareBoard();
  fs::create_directories(temp_ / "other");
  ASSERT_EQ(::chown((temp_ / "other").c_str(), 65534, 65534), 0);
  PlantProgram(temp_ / "other/evil");
  ASSERT_EQ(AsOther("echo dialdex = " + temp_ / "other/evil" + " > " + board_ + "/dialdex-session.cfg"), 0);
  auto s = Session();
  ExpectRefused(*s, "dialdex-session: refused: " + board_ + ": writable by every account (mode 1777)");
}

// Every program looks before it reads: on a board anyone may write to, each
// ends with 5 and the line, and nothing of the board is read or run.
TEST_F(StrictModes, EveryProgramRefusesABoardAnyoneMayWrite) {
  ShareBoard();
  const std::string line = "refused: " + board_ + ": writable by every account (mode 1777)";
  const struct {
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {kDoor, {}},
      {DIALDEX_BIN_DIR "/dialdex-config", {}},
      {kSession, {board_ + "/DOOR32.SYS", "2", board_}},
      {kMonitor, {"2", board_}},
      {DIALDEX_BIN_DIR "/dialdex-list", {"check", board_ + "/"}},
      {DIALDEX_BIN_DIR "/dosadapt", {"pkzip", "BBSLIST.ZIP", "BBSLIST.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    PtySession s(LaunchOptions{c.program, c.args, board_, {{"DIALDEX_LOG", board_ + "/DIALDEX.LOG"}}});
    ExpectRefused(s, fs::path(c.program).filename().string() + ": " + line);
  }
  // The log is in the refused directory: nothing was written there either.
  EXPECT_FALSE(fs::exists(board_ + "/DIALDEX.LOG"));
}

// No preference between the spellings: the door and the launcher both refuse,
// strict modes or not.
TEST_F(StrictModes, SecondSpellingOfASettingsFileIsRefused) {
  ShareBoard();
  fs::create_directories(temp_ / "other/ARC");
  ASSERT_EQ(::chown((temp_ / "other").c_str(), 65534, 65534), 0);
  PlantProgram(temp_ / "other/ARC/PKZIP.EXE");
  ASSERT_EQ(AsOther("printf \"\\r\\n\\r\\n\\r\\n\\r\\n\\r\\n" + temp_ / "other/ARC/" + "\\r\\n\" > " + board_ +
                    "/dialdex.cfg"),
            0);
  auto door = Door(kStrictOff);
  ExpectRefused(*door, "dialdex: refused: DIALDEX.CFG and dialdex.cfg: more than one spelling of one settings file");
  // The launcher's own environment turns nothing off: a settings file of the
  // sysop's, in a directory nobody else can write, does.
  WriteFile(temp_ / "strict-off.cfg", "strict_modes = no\n");
  auto launcher = std::make_unique<PtySession>(LaunchOptions{
      kSession, {"--settings", temp_ / "strict-off.cfg", board_ + "/DOOR32.SYS", "2", board_}, board_, {}});
  ExpectRefused(*launcher, "dialdex-session: refused: " + board_ + "/DIALDEX.CFG and " + board_ +
                               "/dialdex.cfg: more than one spelling of one settings file");
  EXPECT_FALSE(fs::exists(board_ + "/HOST"));  // no host files were written for the door

  ::unlink((board_ + "/dialdex.cfg").c_str());
  WriteFile(board_ + "/dialdex-session.cfg", "");
  ASSERT_EQ(AsOther("echo dialdex = " + temp_ / "other/ARC/PKZIP.EXE" + " > " + board_ + "/DIALDEX-SESSION.CFG"), 0);
  auto session = Session(kStrictOff);
  ExpectRefused(*session, board_ + "/DIALDEX-SESSION.CFG and " + board_ +
                              "/dialdex-session.cfg: more than one spelling of one settings file");
}

// ---- FIFOs, devices and endless files ----

TEST_F(StrictModes, FifosAtTheNamesHoldNothing) {
  ShareBoard();
  ASSERT_EQ(AsOther("mkfifo " + board_ + "/DIALDEX.LOG " + board_ + "/NODE1.SCR"), 0);
  {
    SCOPED_TRACE("log and screen file");
    auto s = Door({{"DIALDEX_STRICT_MODES", "no"},
                   {"DIALDEX_LOG", board_ + "/DIALDEX.LOG"},
                   {"DIALDEX_MONITOR", board_ + "/NODE1.SCR"}});
    QuitFromTheCommandBar(*s);
  }
  ::unlink((board_ + "/DIALDEX.DAT").c_str());
  ASSERT_EQ(AsOther("mkfifo " + board_ + "/DIALDEX.DAT"), 0);
  auto s = Door(kStrictOff);
  ASSERT_TRUE(s->WaitForText("Press Any Key...")) << s->Dump();
  s->Send(" ");
  ExpectRefused(*s, "open DIALDEX.DAT: access denied (a FIFO)");
}

// The monitor reads a screen file only as far as one can go; a device, a
// FIFO or a file far too long shows as no screen yet, at once.
TEST_F(StrictModes, MonitorReadsNoMoreThanAScreenFile) {
  ShareBoard();
  struct Case {
    const char* what;
    std::string plant;
  } cases[] = {
      {"link to an endless device", "ln -s /dev/zero " + board_ + "/NODE1.SCR"},
      {"FIFO", "mkfifo " + board_ + "/NODE1.SCR"},
      {"file of a gigabyte", "truncate -s 1G " + board_ + "/NODE1.SCR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink((board_ + "/NODE1.SCR").c_str());
    ASSERT_EQ(AsOther(c.plant), 0);
    PtySession m(LaunchOptions{kMonitor, {board_ + "/NODE1.SCR"}, board_, kStrictOff});
    ASSERT_TRUE(m.WaitForText("No node screen yet")) << m.Dump();
    m.Send("q");
    EXPECT_EQ(m.WaitExit(), 0) << m.Dump();
  }
  // With strict modes on, the directory is refused first.
  PtySession m(LaunchOptions{kMonitor, {board_ + "/NODE1.SCR"}, board_, {}});
  EXPECT_EQ(m.WaitExit(), 5) << m.Dump();
  EXPECT_NE(m.Output().find(board_ + ": writable by every account (mode 1777)"), std::string::npos) << m.Output();
}

// ---- Links at directories' names ----

TEST_F(StrictModes, LinkAtTheHostDirectoryIsRefused) {
  // Made by root and given away, as another account would have made it in
  // a directory it may write to.
  ASSERT_EQ(::symlink((temp_ / "private").c_str(), (board_ + "/HOST").c_str()), 0);
  ASSERT_EQ(::lchown((board_ + "/HOST").c_str(), 65534, 65534), 0);
  auto s = Session();
  ExpectRefused(*s, board_ + "/HOST: a link owned by another account");
  EXPECT_FALSE(fs::exists(temp_ / "private/NODE2"));
  EXPECT_FALSE(fs::exists(temp_ / "private/LAUNCH.LCK"));
}

TEST_F(StrictModes, LinkAtTheListDirectoryIsRefused) {
  WriteFile(temp_ / "private/BBSLIST.TXT", "the sysop's own list\n");
  WriteFile(temp_ / "private/BBSLIST.ZIP", "the sysop's own archive\n");
  ShareBoard();
  fs::remove_all(board_ + "/LISTS");
  ASSERT_EQ(AsOther("ln -s " + temp_ / "private" + " " + board_ + "/LISTS"), 0);
  {
    SCOPED_TRACE("strict modes");
    ::chmod(board_.c_str(), 0755);  // so the board itself passes and the link is what is seen
    auto s = Door();
    ExpectRefused(*s, "dialdex: refused: " + board_ + "/LISTS: a link owned by another account");
    ShareBoard();
  }
  SCOPED_TRACE("strict modes off");
  auto s = Door(kStrictOff);
  ASSERT_TRUE(s->WaitForText("Press Any Key...")) << s->Dump();
  s->Send(" ");
  ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
  s->Send("L");
  ExpectRefused(*s, "/LISTS/BBSLIST.LCK: access denied (a link owned by another account)");
  EXPECT_EQ(ReadFile(temp_ / "private/BBSLIST.TXT"), "the sysop's own list\n");
  EXPECT_EQ(ReadFile(temp_ / "private/BBSLIST.ZIP"), "the sysop's own archive\n");
}

// ---- The sysop log ----

// With fs.protected_hardlinks=0 another account may link a file of the
// sysop's at the log's name; it is made here by root, to the same effect.
TEST_F(StrictModes, LogIsNeverAppendedThroughASecondName) {
  ASSERT_EQ(::link(Victim().c_str(), (board_ + "/DIALDEX.LOG").c_str()), 0);
  auto s = Door({{"DIALDEX_LOG", board_ + "/DIALDEX.LOG"}});
  QuitFromTheCommandBar(*s);
  EXPECT_EQ(ReadFile(Victim()), victimBytes_);
}

TEST_F(StrictModes, EightBitControlsOfTheAliasReachTheLogAsBlanks) {
  WriteFile(board_ + "/DOOR32.SYS",
            "0\r\n0\r\n38400\r\nHOST\r\n7\r\nAnn Real\r\nANN\x9B" "2J\x85" "FORGED\r\n20\r\n45\r\n1\r\n2\r\n");
  auto s = Session();
  QuitFromTheCommandBar(*s);
  const std::string log = ReadFile(board_ + "/DIALDEX.LOG");
  EXPECT_NE(log.find("caller ANN 2J FORGED,"), std::string::npos) << log;
  EXPECT_EQ(log.find_first_of("\x85\x9B"), std::string::npos) << log;
}

// ---- A board laid out to pass ----

// The layout of the installation guide: the sysop's directories, the node
// accounts' group on the host directory, settings nobody else may write.
TEST_F(StrictModes, BoardLaidOutAsTheGuideSaysPasses) {
  ::chmod(board_.c_str(), 0750);
  fs::create_directories(board_ + "/HOST");
  ASSERT_EQ(::chown((board_ + "/HOST").c_str(), 0, 65534), 0);
  ::chmod((board_ + "/HOST").c_str(), 02770);
  WriteFile(board_ + "/dialdex-session.cfg", "board_group = nogroup\n");
  for (const char* f : {"/dialdex-session.cfg", "/DIALDEX.CFG"}) ::chmod((board_ + f).c_str(), 0640);
  auto s = Session();
  QuitFromTheCommandBar(*s);

  // Without the group named, the host directory is refused, and the log says so.
  WriteFile(board_ + "/dialdex-session.cfg", "");
  auto refused = Session();
  ExpectRefused(*refused, board_ + "/HOST: writable by group " + std::string(::getgrgid(65534)->gr_name) +
                              " (65534), which is not the board's (mode 2770)");
  EXPECT_NE(ReadFile(board_ + "/DIALDEX.LOG").find("refused: " + board_ + "/HOST: writable by group"),
            std::string::npos);
}

// ---- Telnet ----

// Bytes of the door's side of the connection, until `text` shows among them
// or the time is up.
bool ReadUntil(int fd, std::string& seen, const std::string& text, int timeoutMs = 20000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void SendAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}

// A subnegotiation far past any buffer, with the keys that would quit the
// door in it: none of it reaches the keys, and the door goes on.
TEST_F(StrictModes, LongSubnegotiationNeverReachesTheKeys) {
  SocketHost host;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(host.Port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string door32Tail = "38400\r\nHOST\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n1\r\n";
  ASSERT_TRUE(host.AcceptAndStart(SocketSession{board_ + "/DOOR32.SYS", door32Tail, "1", board_, {}}));
  std::string seen;
  ASSERT_TRUE(ReadUntil(fd, seen, "Press Any Key")) << seen << host.Stderr();
  SendAll(fd, " ");
  ASSERT_TRUE(ReadUntil(fd, seen, "Command:")) << seen;
  SendAll(fd, "\xFF\xFA\x18" + std::string(20000, 'x') + "qy");
  SendAll(fd, "\xFF\xF0" "Z");  // the end of it, then Zoom
  seen.clear();
  EXPECT_TRUE(ReadUntil(fd, seen, "to Quit")) << seen;
  ::close(fd);
  EXPECT_EQ(host.WaitExit(), 1) << host.Stderr();
}

}  // namespace
}  // namespace dialdex::e2e
