// The List command and the locks on a board whose directories another local
// account may write: that account re-plants links while the archivers run,
// swaps the command's names for links to a private file while the caller
// chooses, and makes the lock files before the door does. The door's user
// is root here, the other account nobody.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "list/bbs_record.h"
#include "e2e/harness/pty_session.h"
#include "support/first_byte_lock.h"
#include "support/temp_dir.h"
#include "support/board_list.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kAsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";

std::string Board(const std::string& name) { return test_support::RecordBytes(name, "(555)010-0000"); }

const std::string kList = Board("ALPHA BOARD") + Board("BRAVO BOARD") + Board("CHARLIE BOARD");
const std::string kSecret = "the sysop's private file\n";

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Install(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  ::chmod(to.c_str(), 0755);
}

// The other account's shell loop, running until the object goes.
class Attacker {
 public:
  explicit Attacker(const std::string& loop) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sh", "-c", loop.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Attacker() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);  // setpriv runs the loop's shell in its own place
    ::waitpid(pid_, nullptr, 0);
  }
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;

 private:
  pid_t pid_ = -1;
};

class ListPrivacy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "acts as another account: needs root";
    ::chmod(dir_.c_str(), 0755);
    for (const char* d : {"ARC", "DSZ", "LISTS"}) fs::create_directories(dir_ + "/" + d);
    ::chmod(Lists().c_str(), 01777);
    WriteFile(dir_ + "/DIALDEX.DAT", kList);
    WriteFile(dir_ + "/DIALDEX.CFG", "\r\n" + dir_ + "/DSZ/\r\nsz\r\nsb\r\nsx\r\n" + dir_ + "/ARC/\r\n" + Lists() +
                                         "/\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n");
    WriteFile(Victim(), kSecret);
    ::chmod(Victim().c_str(), 0600);
    for (const char* name : {"PKZIP.EXE", "LHA.EXE"})
      Install(DIALDEX_SOURCE_DIR "/adapters/" + std::string(name), dir_ + "/ARC/" + name);
    // The driver reads the name it is given, as sz does.
    // Children get none of the door's other variables: the path is the script's own.
    WriteFile(dir_ + "/DSZ/DSZ.COM", "#!/bin/sh\nfor a; do f=$a; done\ncp \"$f\" '" + Received() + "'\n");
    ::chmod((dir_ + "/DSZ/DSZ.COM").c_str(), 0755);
  }

  std::string Lists() const { return dir_ + "/LISTS"; }
  std::string Victim() const { return dir_ + "/victim"; }
  std::string Made() const { return dir_ + "/made-through-a-link"; }
  std::string Received() const { return dir_ + "/received"; }
  std::string Log() const { return dir_ + "/sysop.log"; }

  void Launch() {
    session_ = std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex",
                                                          {},
                                                          dir_,
                                                          {{"DIALDEX_DOSADAPT", DIALDEX_BIN_DIR "/dosadapt"},
                                                           {"DIALDEX_LOG", Log()},
                                                           // The List command's own defences must hold even
                                                           // where the sysop turned the directory check off.
                                                           {"DIALDEX_STRICT_MODES", "no"}}});
    ASSERT_TRUE(S().WaitForText("Press Any Key...")) << S().Dump();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  void List(const char* archiverKey) {
    S().Send("L");
    ASSERT_TRUE(S().WaitForRow(23, "Packing Method Selection: ")) << S().Dump();
    S().Send(archiverKey);
  }
  void Zmodem() {
    ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ", 20000)) << S().Dump();
    S().Send("Z");
    ASSERT_TRUE(S().WaitForRow(23, "Command:", 20000)) << S().Dump();
  }

  // What the caller received unpacks to the list, and is the archive left
  // in the list directory, a file of the door's user's own.
  void ExpectTheListReceived(const std::string& archive, const std::string& unpack) {
    const std::string kept = Lists() + "/" + archive;
    ASSERT_TRUE(fs::exists(Received()));
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_EQ(ReadFile(Received()), ReadFile(kept));
    struct stat st {};
    ASSERT_EQ(::lstat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    const std::string out = dir_ + "/out";
    fs::remove_all(out);
    fs::create_directories(out);
    ASSERT_EQ(Shell("cd '" + out + "' && " + unpack + " '" + Received() + "' >/dev/null 2>&1"), 0) << unpack;
    const std::string text = ReadFile(out + "/BBSLIST.TXT");
    for (const char* name : {"ALPHA BOARD", "BRAVO BOARD", "CHARLIE BOARD", "Total Entries on file: 3"})
      EXPECT_NE(text.find(name), std::string::npos) << name;
  }
  // Nothing written through a link, no copy of the private file left, and
  // nothing of the command's own left in the list directory.
  void ExpectNothingLeaked() {
    EXPECT_EQ(ReadFile(Victim()), kSecret);
    EXPECT_EQ(fs::status(Victim()).permissions(), fs::perms(0600));
    EXPECT_FALSE(fs::exists(Made()));
    for (const auto& e : fs::directory_iterator(Lists())) {
      EXPECT_FALSE(e.is_directory()) << e.path();
      if (!e.is_symlink()) {
        EXPECT_NE(ReadFile(e.path()), kSecret) << e.path();
      }
    }
  }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

struct Packer {
  const char* key;
  const char* archive;
  const char* unpack;  // into the current directory
};
const Packer kPackers[] = {{"Z", "BBSLIST.ZIP", "unzip -qq"}, {"L", "BBSLIST.LZH", "lha xq"}};

// Links re-planted in a loop for the whole command, at every name the
// command uses and in other spellings of them: one to a file the sysop does
// not have, one to the private file.
TEST_F(ListPrivacy, ArchiversNeverWriteThroughReplantedLinks) {
  for (const Packer& p : kPackers) {
    SCOPED_TRACE(p.archive);
    fs::remove(Received());
    for (const auto& e : fs::directory_iterator(Lists())) fs::remove(e.path());
    const std::string l = Lists() + "/";
    bool packed = false;
    {
      // Started first, it is at work by the time the door has shown two screens.
      std::string plant;
      for (const auto& [name, target] : {std::pair{"BBSLIST.ZIP", Made()}, {"BBSLIST.LZH", Victim()},
                                         {"BBSLIST.TXT", Victim()}, {"bbslist.zip", Victim()}, {"bbslist.lzh", Made()}})
        plant += "ln -sfn " + target + " " + l + name + "; ";
      Attacker attacker("while :; do " + plant + ": > " + l + ".ran; done 2>/dev/null");
      ASSERT_NO_FATAL_FAILURE(Launch());
      ASSERT_NO_FATAL_FAILURE(List(p.key));
      packed = S().WaitForRow(23, "Transfer Protocol Selection: ", 20000);
      EXPECT_TRUE(packed) << S().Dump();
      if (packed) {
        S().Send("Z");
        EXPECT_TRUE(S().WaitForRow(23, "Command:", 20000)) << S().Dump();
      }
    }
    ASSERT_TRUE(fs::exists(l + ".ran")) << "the loop never ran";
    ExpectNothingLeaked();
    if (packed) ExpectTheListReceived(p.archive, p.unpack);
    session_.reset();
  }
}

// The caller takes time over each choice; meanwhile the names the command
// used to leave waiting in the list directory are swapped for links to the
// private file.
TEST_F(ListPrivacy, NamesSwappedWhileTheCallerChoosesAreNotSent) {
  const std::string l = Lists() + "/";
  const std::string plant = kAsNobody + "sh -c 'for n in BBSLIST.TXT BBSLIST.ZIP; do ln -sfn " + Victim() + " " + l +
                            "$n; done'";
  ASSERT_NO_FATAL_FAILURE(Launch());
  S().Send("L");
  ASSERT_TRUE(S().WaitForRow(23, "Packing Method Selection: ")) << S().Dump();
  ASSERT_EQ(Shell(plant), 0);
  S().Send("Z");
  ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ", 20000)) << S().Dump();
  ASSERT_EQ(Shell(plant), 0);
  S().Send("Z");
  ASSERT_TRUE(S().WaitForRow(23, "Command:", 20000)) << S().Dump();
  ExpectTheListReceived("BBSLIST.ZIP", "unzip -qq");
  ExpectNothingLeaked();
  EXPECT_TRUE(fs::is_symlink(l + "BBSLIST.TXT"));  // another account's name, left alone
}

// The door's own directory goes on every way out, a hang-up included.
TEST_F(ListPrivacy, OwnDirectoryGoesWhenTheCallerGoes) {
  const std::string hang = "#!/bin/sh\necho working on it\nexec sleep 30\n";
  struct Case {
    const char* what;
    bool inDriver;  // else in the archiver
    std::function<void(PtySession&)> end;
  } cases[] = {
      {"hang-up while the archiver runs", false, [](PtySession& s) { s.HangUp(); }},
      {"SIGTERM while the driver runs", true, [](PtySession& s) { ::kill(s.Pid(), SIGTERM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string child = dir_ + (c.inDriver ? "/DSZ/DSZ.COM" : "/ARC/PKZIP.EXE");
    Install(DIALDEX_SOURCE_DIR "/adapters/PKZIP.EXE", dir_ + "/ARC/PKZIP.EXE");
    WriteFile(child, hang);
    ::chmod(child.c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(List("Z"));
    if (c.inDriver) {
      ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ", 20000)) << S().Dump();
      S().Send("Z");
    }
    ASSERT_TRUE(S().WaitForText("working on it")) << S().Dump();
    c.end(S());
    EXPECT_EQ(S().WaitExit(), 1) << S().Dump();
    for (const auto& e : fs::directory_iterator(Lists())) EXPECT_FALSE(e.is_directory()) << e.path();
    EXPECT_FALSE(fs::exists(Lists() + "/BBSLIST.TXT"));
    session_.reset();
  }
}

// What the door refuses at once, with exit code 5 and the reason, instead of
// waiting (30 s, or the caller's whole time, before) or writing.
TEST_F(ListPrivacy, RefusalsComeAtOnceWithTheirReason) {
  const std::string sysopsFile = dir_ + "/notes";
  // The other account makes the lock file first and holds a read lock on it.
  int held = -1;
  auto foreignLock = [&](const std::string& name) {
    ASSERT_EQ(Shell(kAsNobody + "touch '" + name + "'"), 0);
    held = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(test_support::LockFirstByte(held, F_RDLCK), 0);
  };
  auto hardLink = [&](const std::string& name) { fs::create_hard_link(sysopsFile, name); };
  const std::string dataLock = dir_ + "/DIALDEX.LCK", listLock = Lists() + "/BBSLIST.LCK";
  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool kill;  // else List
    std::string message;
  } cases[] = {
      {"DIALDEX.LCK of another account", [&] { ::chmod(dir_.c_str(), 01777), foreignLock(dataLock); }, true,
       "open DIALDEX.LCK: access denied (a lock file owned by another account)"},
      {"BBSLIST.LCK of another account", [&] { foreignLock(listLock); }, false,
       "open " + listLock + ": access denied (a lock file owned by another account)"},
      {"hard link at DIALDEX.LCK", [&] { hardLink(dataLock); }, true,
       "open DIALDEX.LCK: access denied (a lock file with more than one link)"},
      {"hard link at BBSLIST.LCK", [&] { hardLink(listLock); }, false,
       "open " + listLock + ": access denied (a lock file with more than one link)"},
      {"list directory any account may write", [&] { ::chmod(Lists().c_str(), 0777); }, false,
       "open " + Lists() + ": access denied (a directory every account may write, without the sticky bit)"},
      {"list directory of another account", [&] { ASSERT_EQ(::chown(Lists().c_str(), kNobody, kNobody), 0); }, false,
       "open " + Lists() + ": access denied (a directory owned by another account)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_.reset();
    fs::remove(dataLock), fs::remove(listLock), fs::remove(Log());
    ::chmod(dir_.c_str(), 0755), ::chmod(Lists().c_str(), 01777);
    ASSERT_EQ(::chown(Lists().c_str(), 0, 0), 0);
    WriteFile(sysopsFile, "the sysop's notes\n");
    ::chmod(sysopsFile.c_str(), 0644);
    c.setUp();
    ASSERT_NO_FATAL_FAILURE(Launch());
    const auto start = std::chrono::steady_clock::now();
    if (c.kill) {
      S().Send("K");
      ASSERT_TRUE(S().WaitForRow(23, "Enter Number to KILL")) << S().Dump();
      S().Send("1\r");
      ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
      S().Send("Y");
    } else {
      S().Send("L");  // refused before the packing bar
    }
    EXPECT_EQ(S().WaitExit(5000), 5) << S().Dump();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(S().Output().find("run-time error 5: " + c.message), std::string::npos) << S().Output();
    EXPECT_NE(ReadFile(Log()).find("run-time error 5: " + c.message), std::string::npos) << ReadFile(Log());
    EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.DAT"), kList);
    EXPECT_EQ(ReadFile(sysopsFile), "the sysop's notes\n");
    EXPECT_EQ(fs::status(sysopsFile).permissions(), fs::perms(0644));
    ExpectNothingLeaked();
    if (held >= 0) ::close(held), held = -1;
  }
}

}  // namespace
}  // namespace dialdex::e2e
