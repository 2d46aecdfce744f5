// dialdex-session --check on a ready board and on a board with each set-up
// mistake a caller would otherwise meet: one line per fault with its fix,
// exit 1; the ready board exit 0.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e/harness/program_run.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

// Runs dialdex-session --check as a child process against a board built in a temp directory, then
// compares its exit code and text. The fixture builds a board that passes; a test changes one
// thing in it and looks for the matching line. The two table tests run many faults over one
// directory, so each round must first put back what the round before it changed. Tests that need
// other accounts are skipped unless run as root.
class BoardCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Archivers and drivers in the data directory, the archived list beside them.
    fs::create_directories(dir_ + "/LISTS");
    // Empty here stands for the default kill access of 100, with the list path at LISTS\, the
    // directory just made.
    Config("");
    for (const char* program : {"ARJ.EXE", "PKZIP.EXE", "LHA.EXE", "DSZ.COM"}) Executable(program);
    // The socket unit's MaxConnections is measured against this 2: a unit with 2 passes, one with
    // 4 is a fault.
    WriteFile(dir_ + "/dialdex-session.cfg", "node_count = 2\n");
  }
  void Config(const std::string& killAccess, const std::string& listPath = "LISTS\\") {
    WriteFile(dir_ + "/DIALDEX.CFG", "\r\n\r\nSZ\r\nSB\r\nSX\r\n\r\n" + listPath + "\r\n(555)\r\nTOWN\r\n" +
                                         (killAccess.empty() ? "100" : killAccess) + "\r\n");
  }
  // A stub that only has to exist and be executable. The mode is set on every call, so a program
  // that a case left at 0644 is executable again after the next SetUp.
  void Executable(const std::string& name) {
    WriteFile(dir_ + "/" + name, "#!/bin/sh\nexit 0\n");
    ::chmod((dir_ + "/" + name).c_str(), 0755);
  }
  // DIALDEX_SOCKET_UNIT points the check at a unit inside the test's own board. The quotes keep
  // each path one shell word, so a path must not hold a single quote.
  ShellOutput Check(const std::string& dataDir) const {
    return RunShell("DIALDEX_SOCKET_UNIT='" + dir_ + "/dialdex.socket' '" DIALDEX_BIN_DIR "/dialdex-session' --check '" +
                    dataDir + "'");
  }

  // Must stay declared before dir_, which is initialised from it; members are built in order of
  // declaration.
  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

TEST_F(BoardCheck, AReadyBoardSaysSoAndExitsZero) {
  WriteFile(dir_ + "/dialdex.socket", "[Socket]\nListenStream=2323\nAccept=yes\nMaxConnections=2\n");
  const ShellOutput o = Check(dir_);
  EXPECT_EQ(o.code, 0) << o.out;
  // The whole output is compared, so a stray warning on a ready board fails the test too.
  EXPECT_EQ(o.out, dir_ + ": ready\n");
}

TEST_F(BoardCheck, EachFaultIsOneLineWithItsFix) {
  struct Case {
    const char* fault;
    std::function<void()> make;
    std::string line;  // the start of the one line expected
  } cases[] = {
      {"data directory missing", [&] { fs::remove_all(dir_ + "/gone"); }, "data directory " + dir_ + "/gone is missing: create it"},
      {"archived list directory missing", [&] { Config("", "gone\\"); },
       "archived list directory \"gone\\\" (DIALDEX.CFG line 7) is missing: create it"},
      {"host files directory unreachable",
       [&] { WriteFile(dir_ + "/dialdex-session.cfg", "node_count = 2\nhost_dir = no/such/HOST\n"); },
       "host files directory " + dir_ + "/no/such/HOST is missing: create it"},
      {"log directory missing", [&] { WriteFile(dir_ + "/dialdex-session.cfg", "node_count = 2\nlog_file = logs/DIALDEX.LOG\n"); },
       "sysop log directory " + dir_ + "/logs is missing: create it"},
      {"archiver missing", [&] { fs::remove(dir_ + "/LHA.EXE"); }, "archiver LHA.EXE is missing (DIALDEX.CFG line 6): install it"},
      {"archiver not executable", [&] { ::chmod((dir_ + "/PKZIP.EXE").c_str(), 0644); },
       "archiver PKZIP.EXE is not executable (DIALDEX.CFG line 6)"},
      {"no driver", [&] { fs::remove(dir_ + "/DSZ.COM"); }, "no transfer driver (DIALDEX.CFG line 2): DSZ.COM is missing;"},
      {"kill access not a number", [&] { Config("1OO"); }, "kill access \"1OO\" (DIALDEX.CFG line 10) is not a number 0-32767"},
      {"more connections than nodes",
       [&] { WriteFile(dir_ + "/dialdex.socket", "[Socket]\nAccept=yes\nMaxConnections=4\n"); },
       "socket unit " + dir_ + "/dialdex.socket lets 4 callers in at once but node_count is 2: set MaxConnections=2"},
      {"no DIALDEX.CFG", [&] { fs::remove(dir_ + "/DIALDEX.CFG"); }, "no DIALDEX.CFG in " + dir_ + "/: run dialdex-config"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Writes the config, the settings and the four programs again, which undoes a case that
    // removed or changed one of them. It makes no socket unit and removes none, so the unit is
    // deleted separately; deleting one that is absent is no error.
    SetUp();  // a ready board again
    fs::remove(dir_ + "/dialdex.socket");
    c.make();
    // The first case checks a path that was never made; the others check the board itself.
    const bool gone = std::string(c.fault) == "data directory missing";
    const ShellOutput o = Check(gone ? dir_ + "/gone" : dir_);
    EXPECT_EQ(o.code, 1) << o.out;
    // rfind with position 0 is a test for a prefix, so the text after the expected start is left
    // open.
    EXPECT_EQ(o.out.rfind(c.line, 0), 0u) << o.out;
    // The first newline must be the last character, which means exactly one line. Empty output
    // would pass here, since both sides become npos, but it fails the prefix test above.
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "one line\n" << o.out;
  }
}

// What strict modes would refuse, found before a caller meets the refusal:
// each fault one line naming the owner and group, with the mend of the
// thing that is wrong; the rest of the check goes on.
TEST_F(BoardCheck, StrictModesFaultsAreFoundWithTheirMend) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts and groups";
  // The names for id 65534 are looked up because they differ between systems. They are copied into
  // strings at once, as a later getgrgid or getpwuid call may overwrite the result of an earlier
  // one.
  const std::string nogroup = ::getgrgid(65534)->gr_name, nobody = ::getpwuid(65534)->pw_name;
  const std::string mine = ::getgrgid(::getegid())->gr_name, me = ::getpwuid(::geteuid())->pw_name;
  // The owner is set before the mode because chown may clear set-ID bits, such as the 02000 in the
  // host directory's 02770. A failed ASSERT leaves only this lambda, not the test.
  auto give = [](const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  };
  const std::string cfg = dir_ + "/DIALDEX.CFG", host = dir_ + "/HOST", lists = dir_ + "/LISTS";
  // Two kinds of group fault are told apart: for group 65534 the mend is chmod g-w alone, while
  // for the user's own group the line also offers to declare it the board's group, through the
  // environment for the data directory and through board_group for the host directory.
  struct Case {
    const char* fault;
    std::function<void()> make;
    std::string line;
  } cases[] = {
      {"DIALDEX.CFG writable by everyone", [&] { ::chmod(cfg.c_str(), 0666); },
       "strict modes: " + cfg + ": writable by every account (mode 0666): chmod o-w " + cfg},
      {"the settings file writable by everyone", [&] { ::chmod((dir_ + "/dialdex-session.cfg").c_str(), 0666); },
       "strict modes: " + dir_ + "/dialdex-session.cfg: writable by every account (mode 0666): chmod o-w " + dir_ +
           "/dialdex-session.cfg"},
      {"data directory writable by a group not the board's", [&] { give(dir_, 0, 65534, 0775); },
       "strict modes: " + dir_ + ": writable by group " + nogroup + " (65534), which is not the board's (mode 0775): "
       "chmod g-w " + dir_},
      {"data directory writable by the user's own group", [&] { give(dir_, 0, ::getegid(), 0775); },
       "strict modes: " + dir_ + ": writable by group " + mine + " (" + std::to_string(::getegid()) +
           "), which is not the board's (mode 0775): chmod g-w " + dir_ + ", or, if only the board's accounts are in " +
           mine + ", DIALDEX_BOARD_GROUP=" + mine + " in the environment the nodes start in"},
      {"host directory writable by the user's own group",
       [&] {
         fs::create_directories(host);
         give(host, 0, ::getegid(), 02770);
       },
       "strict modes: " + host + ": writable by group " + mine + " (" + std::to_string(::getegid()) +
           "), which is not the board's (mode 2770): board_group = " + mine +
           " in dialdex-session.cfg if only the board's accounts are in " + mine + ", else chmod g-w " + host},
      {"host directory of another account",
       [&] {
         fs::create_directories(host);
         give(host, 65534, 65534, 0755);
       },
       "strict modes: " + host + ": owned by another account, " + nobody + " (uid 65534): chown " + me + " " + host +
           ", or run the nodes (and this check) as " + nobody},
      {"list directory writable by a group not the board's", [&] { give(lists, 0, 65534, 0775); },
       "strict modes: " + lists + ": writable by group " + nogroup + " (65534), which is not the board's (mode 0775): "
       "chmod g-w " + lists},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // SetUp does not make HOST, so one left behind would carry its owner and mode into the next
    // case.
    fs::remove_all(host);
    // SetUp sets modes only on the program files, so owners and modes are put back here;
    // DIALDEX.CFG left at 0666 returns to 0644. The paths exist even in the first round, because
    // the test framework has already run SetUp once.
    give(dir_, 0, 0, 0700);
    give(lists, 0, 0, 0755);
    give(cfg, 0, 0, 0644);
    give(dir_ + "/dialdex-session.cfg", 0, 0, 0644);
    SetUp();
    c.make();
    const ShellOutput o = Check(dir_);
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_EQ(o.out.rfind(c.line, 0), 0u) << o.out;
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "one line\n" << o.out;
  }
}

// Archives made in the data directory work, but the sysop hears of it.
TEST_F(BoardCheck, AnEmptyListPathIsWarnedOf) {
  Config("", "");
  const ShellOutput o = Check(dir_);
  // A warning does not count as a fault: the exit code stays 0 and the ready line still follows.
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(o.out, "warning: the archived list directory (DIALDEX.CFG line 7) is empty: BBSLIST.TXT and the archives "
                   "are made in the data directory " + dir_ + "/; set line 7 to a directory of their own with "
                   "dialdex-config\n" + dir_ + ": ready\n");
}

// The door's user is the one who runs the check: a board root set up and
// nobody may write is not ready for nobody.
TEST_F(BoardCheck, ADataDirectoryTheDoorsUserCannotWriteIsAFault) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to check as another user";
  ::chmod(dir_.c_str(), 0755);
  // Mode 0755 lets nobody enter and read the board but not write to it, and --clear-groups drops
  // root's extra groups so that none of them can grant access. The outer shell opens the .out file
  // as root before setpriv changes the user, and the file lies beside the board, not in it.
  const std::string cmd = "setpriv --reuid=nobody --regid=nogroup --clear-groups '" DIALDEX_BIN_DIR
                          "/dialdex-session' --check '" + dir_ + "' >'" + dir_ + ".out' 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = ReadFile(dir_ + ".out");
  // Removed before the assertions, so a failing run leaves no file outside the temp directory.
  fs::remove(dir_ + ".out");
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_EQ(out.rfind("data directory " + dir_ + " is not writable by the door's user: chown or chmod it", 0), 0u)
      << out;
}

}  // namespace
}  // namespace dialdex::e2e
