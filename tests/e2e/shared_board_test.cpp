// The programs on a board shared with other local accounts, hosts that hang
// up on nodes, and outside programs that misbehave: planted links, guessable
// temporaries, a lock file held by another account, hung children, broken
// host files, a failing archiver, and two callers listing at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/door_steps.h"
#include "e2e/harness/pty_session.h"
#include "list/bbs_record.h"
#include "present_host/host_file_images.h"
#include "support/first_byte_lock.h"
#include "support/temp_dir.h"
#include "support/board_list.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kDoor = DIALDEX_BIN_DIR "/dialdex";

std::string Board(const std::string& name) { return test_support::RecordBytes(name, "(555)010-0000"); }

const std::string kList = Board("ALPHA BOARD") + Board("BRAVO BOARD") + Board("CHARLIE BOARD");

void Script(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// A link as another local account would plant it.
void PlantLink(const std::string& at, const std::string& target) {
  ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
  ASSERT_EQ(::lchown(at.c_str(), kNobody, kNobody), 0) << at;
}

// Gone, or a zombie nobody reaps (a container's first process may not).
bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

pid_t PidIn(const std::string& file) {
  std::string text = ReadFile(file);
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

bool WaitForFile(const std::string& path, int timeoutMs = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(path) && !ReadFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A board in a fresh directory: the list, the settings (the archivers in
// ARC/, the drivers in DSZ/, the archive in LISTS/), no host unless asked.
class SharedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "plants links as another account: needs root";
    for (const char* d : {"ARC", "DSZ", "LISTS"}) fs::create_directories(dir_ + "/" + d);
    WriteFile(dir_ + "/DIALDEX.DAT", kList);
    WriteConfig("");
    WriteFile(Victim(), "the door's user's private file\n");
    ::chmod(Victim().c_str(), 0600);
    // Packs for real, so a transfer has a whole archive to send.
    Script(dir_ + "/ARC/PKZIP.EXE", "exec zip -q -j \"$1\" \"$2\"\n");
  }
  void TearDown() override { session_.reset(); }
  void WriteConfig(const std::string& hostPath) {
    WriteFile(dir_ + "/DIALDEX.CFG", hostPath + "\r\n" + dir_ + "/DSZ/\r\nsz\r\nsb\r\nsx\r\n" + dir_ + "/ARC/\r\n" +
                                         dir_ + "/LISTS/\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n");
  }
  std::string Victim() const { return dir_ + "/victim"; }

  void Launch(std::vector<std::pair<std::string, std::string>> env = {}) {
    session_ = std::make_unique<PtySession>(LaunchOptions{kDoor, {}, dir_, std::move(env)});
    ASSERT_TRUE(S().WaitForText("Press Any Key...")) << S().Dump();
    slave_ = fs::read_symlink("/proc/" + std::to_string(S().Pid()) + "/fd/0").string();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  // Kill of entry 1 (without a host every caller may): a change of the list.
  void Kill() {
    S().Send("K");
    ASSERT_TRUE(S().WaitForRow(23, "Enter Number to KILL")) << S().Dump();
    S().Send("1\r");
    ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
    S().Send("Y");
  }
  // The List command with Zip up to the archiver.
  void ListWithZip() {
    S().Send("L");
    ASSERT_TRUE(S().WaitForRow(23, "Packing Method Selection: ")) << S().Dump();
    S().Send("Z");
  }
  void ChooseZmodem() {
    ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ")) << S().Dump();
    S().Send("Z");
  }
  // The door's terminal as it left it: in the mode it was found in (the
  // harness keeps the pty open, so its other side can be looked at).
  bool TerminalRestored() {
    const int fd = ::open(slave_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios mode{};
    const bool ok = fd >= 0 && ::tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
    if (fd >= 0) ::close(fd);
    return ok;
  }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::string slave_;  // the door's terminal, by name
  std::unique_ptr<PtySession> session_;
};

// ---- Planted links ----

TEST_F(SharedBoard, LinksPlantedAsTheListFilesAreRefused) {
  struct Case {
    const char* what;
    const char* name;  // planted in the data directory
    bool dangling;     // points where a file would be made
    bool change;       // refused at the first change of the list, else at start
    const char* message;
  } cases[] = {
      {"list", "DIALDEX.DAT", false, false, "open DIALDEX.DAT: access denied (a link owned by another account)"},
      {"list to be made", "DIALDEX.DAT", true, false,
       "create DIALDEX.DAT: access denied (a link owned by another account)"},
      {"lock file", "DIALDEX.LCK", false, true, "open DIALDEX.LCK: access denied (a link owned by another account)"},
  };
  const std::string victimBytes = ReadFile(Victim());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_.reset();
    for (const char* name : {"DIALDEX.LCK", "DIALDEX.DAT"}) fs::remove(dir_ + "/" + name);
    WriteFile(dir_ + "/DIALDEX.DAT", kList);
    const std::string planted = dir_ + "/" + c.name;
    fs::remove(planted);
    ASSERT_NO_FATAL_FAILURE(PlantLink(planted, c.dangling ? dir_ + "/not-yet" : Victim()));
    if (c.change) {
      ASSERT_NO_FATAL_FAILURE(Launch());
      ASSERT_NO_FATAL_FAILURE(Kill());
    } else {
      session_ = std::make_unique<PtySession>(LaunchOptions{kDoor, {}, dir_, {}});
      if (S().WaitForText("Press Any Key...", 3000)) S().Send(" ");
    }
    EXPECT_EQ(S().WaitExit(), 5) << S().Dump();
    EXPECT_NE(S().Output().find(c.message), std::string::npos) << S().Output();
    EXPECT_EQ(ReadFile(Victim()), victimBytes);
    EXPECT_FALSE(fs::exists(dir_ + "/not-yet"));
    EXPECT_TRUE(fs::is_symlink(planted));
  }
}

// BBSLIST.TXT is made in the door's own directory: a name planted in the
// list directory is neither followed nor touched.
TEST_F(SharedBoard, PlantedTextListIsNeverFollowed) {
  Script(dir_ + "/DSZ/DSZ.COM", "exit 0\n");
  ASSERT_NO_FATAL_FAILURE(PlantLink(dir_ + "/LISTS/BBSLIST.TXT", Victim()));
  const std::string before = ReadFile(Victim());
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(ListWithZip());
  ASSERT_NO_FATAL_FAILURE(ChooseZmodem());
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_EQ(ReadFile(Victim()), before);
  EXPECT_TRUE(fs::is_symlink(dir_ + "/LISTS/BBSLIST.TXT"));
  EXPECT_EQ(std::system(("unzip -tqq " + dir_ + "/LISTS/BBSLIST.ZIP >/dev/null").c_str()), 0);
}

// Strict modes would refuse the link before anything; with them off, the link
// rule still keeps the program from reading or writing through it.
TEST_F(SharedBoard, ConfigurationProgramRefusesAPlantedConfigFile) {
  const std::string cfg = "\r\r\r\r\r\r\r(555)\rTESTVILLE, ON.\r100\r";
  WriteFile(Victim(), cfg);
  fs::remove(dir_ + "/DIALDEX.CFG");
  ASSERT_NO_FATAL_FAILURE(PlantLink(dir_ + "/DIALDEX.CFG", Victim()));
  session_ = std::make_unique<PtySession>(
      LaunchOptions{DIALDEX_BIN_DIR "/dialdex-config", {}, dir_, {{"DIALDEX_STRICT_MODES", "no"}}});
  EXPECT_EQ(S().WaitExit(), 5) << S().Dump();
  EXPECT_NE(S().Output().find("read DIALDEX.CFG: access denied (a link owned by another account)"), std::string::npos)
      << S().Output();
  EXPECT_EQ(ReadFile(Victim()), cfg);
}

// ---- The session launcher ----

class LauncherOnASharedBoard : public SharedBoard {
 protected:
  void SetUp() override {
    SharedBoard::SetUp();
    if (IsSkipped()) return;
    WriteConfig("");
    WriteFile(dir_ + "/dialdex-session.cfg", "board_name = SHARED BOARD\nnode_count = 4\n");
    WriteFile(dir_ + "/DOOR32.SYS", "0\r\n0\r\n38400\r\nHOST\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n2\r\n");
    fs::create_directories(dir_ + "/HOST/NODE2");
  }
  std::unique_ptr<PtySession> Session(const std::string& dropFile) {
    return std::make_unique<PtySession>(
        LaunchOptions{DIALDEX_BIN_DIR "/dialdex-session", {dropFile, "2", dir_}, dir_, {}});
  }
};

TEST_F(LauncherOnASharedBoard, PlantedHostFileIsRefused) {
  // USER.SL2 and NODES.SL2 are read before they are replaced: the link is
  // refused at the read, before anything of what it names is taken in.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"HOST/NODE2/CONFIG.SL2", "write "},
               {"HOST/USER.SL2", "read "},
               {"HOST/NODES.SL2", "read "}};
  const std::string before = ReadFile(Victim());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"HOST/NODE2/CONFIG.SL2", "HOST/USER.SL2", "HOST/NODES.SL2"}) fs::remove(dir_ + "/" + name);
    ASSERT_NO_FATAL_FAILURE(PlantLink(dir_ + "/" + c.name, Victim()));
    auto s = Session(dir_ + "/DOOR32.SYS");
    EXPECT_EQ(s->WaitExit(), 5) << s->Dump();
    const std::string line = std::string("cannot ") + c.message + dir_ + "/" + c.name +
                             " (run-time error 5: a link owned by another account)";
    EXPECT_NE(s->Output().find(line), std::string::npos) << s->Output();
    EXPECT_EQ(ReadFile(Victim()), before);
  }
}

// Links planted under every name a temporary could have had (the old
// path + ".tmp" + pid, and the dot names of today) catch nothing; a planted
// node screen file is left alone.
TEST_F(LauncherOnASharedBoard, GuessedTemporariesAndScreenFileCatchNothing) {
  const std::string before = ReadFile(Victim());
  const int next = static_cast<int>(::getpid());
  for (const char* file : {"HOST/NODE2/CONFIG.SL2", "HOST/USER.SL2", "HOST/NODES.SL2", "HOST/NODE2.SCR"}) {
    for (int pid = next; pid < next + 400; ++pid)
      ASSERT_NO_FATAL_FAILURE(PlantLink(dir_ + "/" + file + ".tmp" + std::to_string(pid), Victim()));
  }
  for (unsigned k = 0; k < 64; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, ".CONFIG.SL2.%08x.tmp", k * 0x04000000u);
    ASSERT_NO_FATAL_FAILURE(PlantLink(dir_ + "/HOST/NODE2/" + name, Victim()));
  }
  ASSERT_NO_FATAL_FAILURE(PlantLink(dir_ + "/HOST/NODE2.SCR", Victim()));

  auto s = Session(dir_ + "/DOOR32.SYS");
  ASSERT_NO_FATAL_FAILURE(EnterAndQuit(*s));
  EXPECT_EQ(ReadFile(Victim()), before);
  for (const char* file : {"HOST/NODE2/CONFIG.SL2", "HOST/USER.SL2", "HOST/NODES.SL2"}) {
    EXPECT_FALSE(fs::is_symlink(dir_ + "/" + file)) << file;
    EXPECT_TRUE(fs::is_regular_file(dir_ + "/" + file)) << file;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ + "/HOST/NODE2.SCR"));
}

// A device or a FIFO is opened without waiting and refused; a long file is
// read only as far as a drop file can go.
TEST_F(LauncherOnASharedBoard, EndlessDropFileIsABadDropFile) {
  WriteFile(dir_ + "/LONG.SYS", std::string(65 * 1024, '0'));
  ASSERT_EQ(::mkfifo((dir_ + "/FIFO.SYS").c_str(), 0644), 0);
  const struct {
    std::string dropFile, message;
  } cases[] = {{"/dev/zero", "/dev/zero: access denied (a device)"},
               {dir_ + "/FIFO.SYS", "FIFO.SYS: access denied (a FIFO)"},
               {dir_ + "/LONG.SYS", "longer than 64 KiB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropFile);
    auto s = Session(c.dropFile);
    EXPECT_EQ(s->WaitExit(), 65) << s->Dump();
    EXPECT_NE(s->Output().find(c.message), std::string::npos) << s->Output();
  }
}

// ---- The lock file ----

TEST_F(SharedBoard, LockFileIsOnlyForThoseWhoMayChangeTheList) {
  // An older lock file anyone could read: the next change narrows it.
  ::chmod(dir_.c_str(), 0755);
  WriteFile(dir_ + "/DIALDEX.LCK", "");
  ::chmod((dir_ + "/DIALDEX.LCK").c_str(), 0644);
  ::chmod((dir_ + "/DIALDEX.DAT").c_str(), 0644);
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Kill());
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/DIALDEX.LCK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Another account cannot open it, so it can take no lock that stops changes.
  EXPECT_NE(std::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups cat " + dir_ +
                         "/DIALDEX.LCK 2>/dev/null").c_str()),
            0);
}

// Another node in the middle of a change: the caller is told, and the
// change goes through once the lock is free.
TEST_F(SharedBoard, WaitForTheListLockIsShownOnRow24) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const int fd = ::open((dir_ + "/DIALDEX.LCK").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(test_support::LockFirstByte(fd), 0);
  ASSERT_NO_FATAL_FAILURE(Kill());
  EXPECT_TRUE(S().WaitForRow(24, "Another caller is saving the list.  Please wait..")) << S().Dump();
  ::close(fd);
  ASSERT_TRUE(S().WaitUntil([&] { return S().RowText(8).find("BRAVO") != std::string::npos; })) << S().Dump();
  EXPECT_EQ(S().RowText(24).find("Another caller"), std::string::npos) << S().Dump();
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.DAT"), Board("BRAVO BOARD") + Board("CHARLIE BOARD"));
}

// ---- Hung children ----

// A child that ignores the polite signals and starts one of its own.
const char* const kHungChildBody =
    "trap '' HUP TERM\n"
    "echo $$ > \"$PIDS/child\"\n"
    "sleep 1000 &\n"
    "echo $! > \"$PIDS/grandchild\"\n"
    "while :; do wait; done\n";

// Children get none of the door's own variables: where to write comes with
// the script.
std::string HungChild(const std::string& pids) { return "PIDS='" + pids + "'\n" + kHungChildBody; }

TEST_F(SharedBoard, HungChildEndsWithTheCaller) {
  struct Case {
    const char* what;
    bool driver;  // else the archiver hangs
    std::function<void(PtySession&)> end;
    bool lineStays;  // the terminal can still be looked at
  } cases[] = {
      {"archiver, hang-up", false, [](PtySession& s) { s.HangUp(); }, false},
      {"archiver, SIGHUP", false, [](PtySession& s) { ::kill(s.Pid(), SIGHUP); }, true},
      {"archiver, SIGTERM", false, [](PtySession& s) { ::kill(s.Pid(), SIGTERM); }, true},
      {"driver, hang-up", true, [](PtySession& s) { s.HangUp(); }, false},
      {"driver, SIGTERM", true, [](PtySession& s) { ::kill(s.Pid(), SIGTERM); }, true},
  };
  const std::string pids = dir_ + "/pids";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(pids);
    fs::create_directories(pids);
    if (c.driver) {
      Script(dir_ + "/ARC/PKZIP.EXE", "exec zip -q -j \"$1\" \"$2\"\n");
      Script(dir_ + "/DSZ/DSZ.COM", HungChild(pids));
    } else {
      Script(dir_ + "/ARC/PKZIP.EXE", HungChild(pids));
    }
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ListWithZip());
    if (c.driver) {
      ASSERT_NO_FATAL_FAILURE(ChooseZmodem());
    }
    ASSERT_TRUE(WaitForFile(pids + "/grandchild")) << S().Dump();
    const pid_t child = PidIn(pids + "/child"), grandchild = PidIn(pids + "/grandchild");

    const auto start = std::chrono::steady_clock::now();
    c.end(S());
    EXPECT_EQ(S().WaitExit(5000), 1) << S().Dump();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(Gone(child));
    EXPECT_TRUE(Gone(grandchild));
    if (!Gone(grandchild)) ::kill(grandchild, SIGKILL);
    if (!Gone(child)) ::kill(child, SIGKILL);
    EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.DAT"), kList);
    EXPECT_FALSE(fs::exists(dir_ + "/LISTS/BBSLIST.TXT"));
    if (c.lineStays) {
      EXPECT_TRUE(TerminalRestored());
    }
    session_.reset();
  }
}

// The caller's time runs out while the archiver hangs: the clock is started
// twelve seconds before the caller's last minute ends.
TEST_F(SharedBoard, HungChildEndsWhenTheTimeRunsOut) {
  const char* faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  if (!fs::exists(faketime)) GTEST_SKIP() << "libfaketime is not installed";
  fs::create_directories(dir_ + "/HOST");
  present_host::StandInHostFiles host;
  host.dataDir = dir_ + "/HOST/";
  host.logonHour = 10;
  host.logonMinute = 0;
  host.timeLimit = 1;
  ASSERT_TRUE(present_host::WriteHostFiles(dir_ + "/HOST", "", host));
  WriteConfig(dir_ + "/HOST/");
  const std::string pids = dir_ + "/pids";
  fs::create_directories(pids);
  Script(dir_ + "/ARC/PKZIP.EXE", HungChild(pids));
  ASSERT_NO_FATAL_FAILURE(Launch({{"LD_PRELOAD", faketime},
                                  {"FAKETIME", "@2026-12-23 10:00:48"},
                                  {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                                  {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"}}));
  ASSERT_NO_FATAL_FAILURE(ListWithZip());
  ASSERT_TRUE(WaitForFile(pids + "/grandchild")) << S().Dump();
  const pid_t child = PidIn(pids + "/child"), grandchild = PidIn(pids + "/grandchild");
  ASSERT_TRUE(S().WaitForText("Time Limit Exceeded!", 25000)) << S().Dump();
  EXPECT_EQ(S().WaitExit(5000), 1) << S().Dump();
  EXPECT_TRUE(Gone(child));
  EXPECT_TRUE(Gone(grandchild));
  if (!Gone(grandchild)) ::kill(grandchild, SIGKILL);
  EXPECT_FALSE(fs::exists(dir_ + "/LISTS/BBSLIST.TXT"));
  EXPECT_TRUE(TerminalRestored());
}

// ---- Broken host files ----

TEST_F(SharedBoard, HostFilesThatCannotBeUsedEndTheSession) {
  struct Case {
    const char* what;
    std::function<void(present_host::StandInHostFiles&)> edit;
    std::size_t cutUserFile;  // 0: as written
    const char* line;
  } cases[] = {
      {"record past the end", [](auto& h) { h.userRecordNumber = 2; }, 0, "READ Error 100 on file "},
      {"record cut short", [](auto&) {}, 200, "READ Error 100 on file "},
      {"record size 0", [](auto& h) { h.userRecordSize = 0; }, 0, "READ Error 100 on file "},
      {"node past NODES.SL2", [](auto& h) { h.node = 5, h.nodeCount = 4; }, 0, "READ Error 100 on file "},
      {"log-on hour 200", [](auto& h) { h.logonHour = 200; }, 0, "READ Error 13 on file "},
  };
  fs::create_directories(dir_ + "/HOST");
  WriteConfig(dir_ + "/HOST/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    present_host::StandInHostFiles host;
    host.dataDir = dir_ + "/HOST/";
    c.edit(host);
    ASSERT_TRUE(present_host::WriteHostFiles(dir_ + "/HOST", "", host));
    if (c.cutUserFile != 0) fs::resize_file(dir_ + "/HOST/USER.SL2", c.cutUserFile);
    session_ = std::make_unique<PtySession>(LaunchOptions{kDoor, {}, dir_, {}});
    ASSERT_TRUE(S().WaitForText("Press Any Key...")) << S().Dump();
    S().Send(" ");
    EXPECT_EQ(S().WaitExit(), 2) << S().Dump();
    EXPECT_NE(S().Dump().find(c.line), std::string::npos) << S().Dump();
  }
}

// ---- The List command ----

TEST_F(SharedBoard, FailingArchiverSendsNeitherAStaleArchiveNorAnything) {
  const std::string log = dir_ + "/sysop.log";
  Script(dir_ + "/ARC/PKZIP.EXE", "exit 3\n");
  Script(dir_ + "/DSZ/DSZ.COM", "echo RAN > \"$MARK\"\n");
  WriteFile(dir_ + "/LISTS/BBSLIST.ZIP", "an archive of an older list");
  ASSERT_NO_FATAL_FAILURE(Launch({{"DIALDEX_LOG", log}, {"MARK", dir_ + "/driver-ran"}}));
  ASSERT_NO_FATAL_FAILURE(ListWithZip());
  ASSERT_TRUE(S().WaitForRow(23, "The list could not be packed.  Press Any Key..")) << S().Dump();
  S().Send(" ");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_FALSE(fs::exists(dir_ + "/driver-ran"));
  EXPECT_FALSE(fs::exists(dir_ + "/LISTS/BBSLIST.ZIP"));
  EXPECT_FALSE(fs::exists(dir_ + "/LISTS/BBSLIST.TXT"));
  const std::string logged = ReadFile(log);
  EXPECT_NE(logged.find("the list could not be packed: " + dir_ + "/ARC/PKZIP.EXE ended with exit status 3"),
            std::string::npos)
      << logged;
}

// Two nodes on one list directory: the second waits for the first, and each
// caller receives a whole archive of the list.
TEST_F(SharedBoard, TwoNodesListingAtOnceEachReceiveTheWholeList) {
  Script(dir_ + "/ARC/PKZIP.EXE", "sleep 1\nexec zip -q -j \"$1\" \"$2\"\n");
  // The first download to end is the first node's: the second waits for it.
  Script(dir_ + "/DSZ/DSZ.COM", "for a; do f=$a; done\nsleep 1\nt='" + dir_ + "/first.zip'\n[ -e \"$t\" ] && t='" +
                                    dir_ + "/second.zip'\ncp \"$f\" \"$t\"\n");
  ASSERT_NO_FATAL_FAILURE(Launch());
  std::unique_ptr<PtySession> first = std::move(session_);
  ASSERT_NO_FATAL_FAILURE(Launch());
  std::unique_ptr<PtySession> second = std::move(session_);

  session_ = std::move(first);
  ASSERT_NO_FATAL_FAILURE(ListWithZip());
  ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ")) << S().Dump();
  second->Send("L");
  EXPECT_TRUE(second->WaitForRow(24, "Another caller is getting the list.  Please wait..")) << second->Dump();
  S().Send("Z");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  first = std::move(session_);

  session_ = std::move(second);
  ASSERT_TRUE(S().WaitForRow(23, "Packing Method Selection: ")) << S().Dump();
  S().Send("Z");
  ASSERT_NO_FATAL_FAILURE(ChooseZmodem());
  ASSERT_TRUE(S().WaitForRow(23, "Command:", 20000)) << S().Dump();

  std::string texts[2];
  for (int k = 0; k < 2; ++k) {
    const std::string archive = dir_ + (k == 0 ? "/first.zip" : "/second.zip");
    ASSERT_EQ(std::system(("unzip -tqq " + archive + " >/dev/null").c_str()), 0) << archive;
    const std::string out = dir_ + "/out" + std::to_string(k);
    ASSERT_EQ(std::system(("unzip -qq -d " + out + " " + archive).c_str()), 0);
    texts[k] = ReadFile(out + "/BBSLIST.TXT");
    for (const char* name : {"ALPHA BOARD", "BRAVO BOARD", "CHARLIE BOARD", "Total Entries on file: 3"})
      EXPECT_NE(texts[k].find(name), std::string::npos) << archive;
  }
  EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace dialdex::e2e
