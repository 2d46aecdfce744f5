// The session launcher against names another local account planted in a host
// directory it may write to: USER.SL2 and NODES.SL2 as links to an endless
// device, FIFOs or directories, a LAUNCH.LCK that account made and holds, and
// links at the files the launcher writes. Each is refused at once, exit 5 and
// a line naming the file, and what a name leads to stays byte for byte. Our
// own other nodes holding the lock are waited for, but not for ever. The
// attacker is the account nobody, through setpriv.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/door_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;
const std::string kDoor32 = "0\r\n0\r\n38400\r\nHOST\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n2\r\n";
const std::string kVictimText = "the sysop's private file\n";

// A shell command run as another local account; its exit status.
int AsOther(const std::string& command) {
  return std::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c '" + command + "'").c_str());
}

// A lock taken on path by this process, as another launcher would hold it;
// let go when it goes.
class HeldLock {
 public:
  HeldLock(const std::string& path, int how) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    held_ = fd_ >= 0 && ::flock(fd_, how | LOCK_NB) == 0;
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

// A board of ours whose host directory anyone may add names to, with strict
// modes off, which would refuse such a directory first; a private file of the
// sysop's the planted names aim at.
class SharedHostDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "plants files as another account: needs root";
    ::chmod(temp_.Path().c_str(), 0755);
    fs::create_directories(Host(""));
    fs::create_directories(temp_ / "private");
    ::chmod((temp_ / "private").c_str(), 0700);
    ::chmod(Host("").c_str(), 01777);
    const std::string dir = board_ + "/\r\n";
    WriteFile(board_ + "/DIALDEX.CFG",
              "\r\n" + dir + "sz\r\nsb\r\nsx\r\n" + dir + dir + "(555)\r\nTESTVILLE, ON.\r\n100\r\n");
    WriteFile(board_ + "/DOOR32.SYS", kDoor32);
    // The host directory is everybody's: the launcher's own defences are
    // what is tested, with the directory check off.
    WriteFile(board_ + "/dialdex-session.cfg", "strict_modes = no\n");
    WriteFile(Victim(), kVictimText);
    // Others may not reach it, but a lock file's mode given to it would show.
    ::chmod(Victim().c_str(), 0644);
  }
  std::string Host(const std::string& name) const { return board_ + "/HOST/" + name; }
  std::string Victim() const { return temp_ / "private/victim"; }
  std::unique_ptr<PtySession> Session() {
    return std::make_unique<PtySession>(LaunchOptions{
        DIALDEX_BIN_DIR "/dialdex-session", {board_ + "/DOOR32.SYS", "2", board_}, board_, {}});
  }
  // The victim as it was, and nothing new beside it.
  void ExpectVictimKept() {
    EXPECT_EQ(ReadFile(Victim()), kVictimText);
    struct stat st {};
    ASSERT_EQ(::stat(Victim().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, 0u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_ / "private")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"victim"});
  }

  test_support::TempDir temp_{"e2e"};
  std::string board_ = temp_ / "BOARD";
};

TEST_F(SharedHostDirectory, PlantedNamesAreRefusedAtOnce) {
  const std::string victim = Victim();
  struct Case {
    const char* what;
    std::string asOther;  // the plant, as the other account
    std::string file;     // the name, in the host directory
    std::string line;     // the refusal's line after "dialdex-session: "
    bool hold = false;    // the other account also holds a lock on it
  } cases[] = {
      {"USER.SL2 a link to an endless device", "ln -s /dev/zero " + Host("USER.SL2"), "USER.SL2",
       "cannot read " + Host("USER.SL2") + " (run-time error 5: a link owned by another account)"},
      {"USER.SL2 a link to the sysop's file", "ln -s " + victim + " " + Host("USER.SL2"), "USER.SL2",
       "cannot read " + Host("USER.SL2") + " (run-time error 5: a link owned by another account)"},
      {"USER.SL2 a FIFO", "mkfifo " + Host("USER.SL2"), "USER.SL2",
       "cannot read " + Host("USER.SL2") + " (run-time error 5: a FIFO)"},
      {"USER.SL2 a directory", "mkdir " + Host("USER.SL2"), "USER.SL2",
       "cannot read " + Host("USER.SL2") + " (run-time error 5: a directory)"},
      {"NODES.SL2 a link to an endless device", "ln -s /dev/zero " + Host("NODES.SL2"), "NODES.SL2",
       "cannot read " + Host("NODES.SL2") + " (run-time error 5: a link owned by another account)"},
      {"NODES.SL2 a FIFO", "mkfifo " + Host("NODES.SL2"), "NODES.SL2",
       "cannot read " + Host("NODES.SL2") + " (run-time error 5: a FIFO)"},
      {"CONFIG.SL2 a link to a file yet to be made",
       "mkdir " + Host("NODE2") + " && ln -s " + temp_ / "private/made" + " " + Host("NODE2/CONFIG.SL2"),
       "NODE2/CONFIG.SL2",
       "cannot write " + Host("NODE2/CONFIG.SL2") + " (run-time error 5: a link owned by another account)"},
      {"LAUNCH.LCK made and held by the other account", "touch " + Host("LAUNCH.LCK"), "LAUNCH.LCK",
       "cannot lock " + Host("LAUNCH.LCK") + " (run-time error 5: a lock file owned by another account)", true},
      {"LAUNCH.LCK a FIFO", "mkfifo " + Host("LAUNCH.LCK"), "LAUNCH.LCK",
       "cannot lock " + Host("LAUNCH.LCK") + " (run-time error 5: a FIFO)"},
      {"LAUNCH.LCK a link to the sysop's file", "ln -s " + victim + " " + Host("LAUNCH.LCK"), "LAUNCH.LCK",
       "cannot lock " + Host("LAUNCH.LCK") + " (run-time error 5: a link owned by another account)"},
      {"the node's directory a link to the sysop's", "ln -s " + temp_ / "private" + " " + Host("NODE2"),
       "NODE2", "cannot write into " + Host("NODE2") + " (run-time error 5: a link owned by another account)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"USER.SL2", "NODES.SL2", "LAUNCH.LCK", "NODE2"}) fs::remove_all(Host(name));
    ASSERT_EQ(AsOther(c.asOther), 0);
    struct stat planted {};
    ASSERT_EQ(::lstat(Host(c.file).c_str(), &planted), 0);
    std::optional<HeldLock> lock;
    if (c.hold) {
      ASSERT_TRUE(lock.emplace(Host(c.file), LOCK_SH).Held());
    }

    const auto start = Clock::now();
    auto s = Session();
    EXPECT_EQ(s->WaitExit(5000), 5) << s->Dump();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(s->Output().find("dialdex-session: " + c.line), std::string::npos) << s->Output();
    EXPECT_NE(ReadFile(board_ + "/DIALDEX.LOG").find("refused: " + c.line), std::string::npos);
    EXPECT_EQ(s->Output().find("private file"), std::string::npos) << s->Output();
    ExpectVictimKept();
    // The name as planted: not followed, not replaced, not given a mode.
    struct stat after {};
    ASSERT_EQ(::lstat(Host(c.file).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, planted.st_ino);
    EXPECT_EQ(after.st_mode, planted.st_mode);
    EXPECT_EQ(after.st_uid, kNobody);
    // Refused before the node's session was written.
    if (c.file != "NODE2/CONFIG.SL2") {
      EXPECT_FALSE(fs::exists(Host("NODE2/CONFIG.SL2")));
    }
  }
}

// With fs.protected_hardlinks=0 another account could link a file of the
// sysop's at the lock's name; made here by root for it.
TEST_F(SharedHostDirectory, HardLinkAtTheLockIsNeitherUsedNorGivenItsMode) {
  ASSERT_EQ(::link(Victim().c_str(), Host("LAUNCH.LCK").c_str()), 0);
  auto s = Session();
  EXPECT_EQ(s->WaitExit(5000), 5) << s->Dump();
  EXPECT_NE(s->Output().find("cannot lock " + Host("LAUNCH.LCK") +
                             " (run-time error 5: a lock file with more than one link)"),
            std::string::npos)
      << s->Output();
  ExpectVictimKept();
}

// The board's node accounts share it through the host directory's group:
// a lock file one of them made is theirs to hold, and is left as it is.
TEST_F(SharedHostDirectory, LockFileOfTheBoardsGroupIsTaken) {
  ASSERT_EQ(::chown(Host("").c_str(), 0, kNobody), 0);
  ::chmod(Host("").c_str(), 02770);
  ASSERT_EQ(AsOther("touch " + Host("LAUNCH.LCK") + " && chmod 0640 " + Host("LAUNCH.LCK")), 0);
  auto s = Session();
  ASSERT_NO_FATAL_FAILURE(EnterAndQuit(*s));
  struct stat st {};
  ASSERT_EQ(::stat(Host("LAUNCH.LCK").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(fs::is_regular_file(Host("NODE2/CONFIG.SL2")));
}

// A host directory another account made is that account's, and so is its
// group: a lock file it made and holds there is refused at once, not waited
// for until the patience runs out.
TEST_F(SharedHostDirectory, LockFileInAHostDirectoryAnotherAccountMadeIsRefusedAtOnce) {
  ASSERT_EQ(::chown(Host("").c_str(), kNobody, kNobody), 0);
  ::chmod(Host("").c_str(), 0775);
  ASSERT_EQ(AsOther("touch " + Host("LAUNCH.LCK")), 0);
  HeldLock other(Host("LAUNCH.LCK"), LOCK_SH);
  ASSERT_TRUE(other.Held());
  const auto start = Clock::now();
  auto s = Session();
  EXPECT_EQ(s->WaitExit(15000), 5) << s->Dump();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  const std::string line =
      "dialdex-session: cannot lock " + Host("LAUNCH.LCK") + " (run-time error 5: a lock file owned by another account)";
  EXPECT_NE(s->Output().find(line), std::string::npos) << s->Output();
  EXPECT_FALSE(fs::exists(Host("USER.SL2")));
}

// Another node of ours starting at the same moment: the launcher says it is
// waiting and goes on the moment the lock is let go.
TEST_F(SharedHostDirectory, OwnOtherNodeIsWaitedForUntilItLetsGo) {
  WriteFile(Host("LAUNCH.LCK"), "");
  HeldLock other(Host("LAUNCH.LCK"), LOCK_EX);
  ASSERT_TRUE(other.Held());
  auto s = Session();
  const auto waiting = [&] { return s->Output().find("which another node's launcher holds") != std::string::npos; };
  ASSERT_TRUE(s->WaitUntil(waiting)) << s->Dump();
  EXPECT_FALSE(fs::exists(Host("USER.SL2")));
  other.Release();
  ASSERT_NO_FATAL_FAILURE(EnterAndQuit(*s));
  EXPECT_TRUE(fs::is_regular_file(Host("USER.SL2")));
}

// One that never lets go is a stuck launcher: given up on, not waited for
// for ever.
TEST_F(SharedHostDirectory, OwnOtherNodeHoldingOnIsGivenUpOn) {
  WriteFile(Host("LAUNCH.LCK"), "");
  HeldLock other(Host("LAUNCH.LCK"), LOCK_EX);
  ASSERT_TRUE(other.Held());
  const auto start = Clock::now();
  auto s = Session();
  EXPECT_EQ(s->WaitExit(20000), 74) << s->Dump();
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(s->Output().find(Host("LAUNCH.LCK") + " is still locked after 10 s"), std::string::npos) << s->Output();
  EXPECT_FALSE(fs::exists(Host("USER.SL2")));
}

}  // namespace
}  // namespace dialdex::e2e
