// dialdex-session --check on a ready board and on a board with each set-up
// mistake a caller would otherwise meet: one line per fault with its fix,
// exit 1; the ready board exit 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

// The launcher's check mode is run as a shell command on a board directory, and its exit code and
// printed lines are compared with what is expected. SetUp builds a board with nothing wrong; each
// fault case rebuilds it, spoils one thing and expects a single line about it. Check returns both
// results in an Outcome, whose code is -1 when the command could not be run or did not exit by
// itself. The last test runs the command directly, since it has to switch to another user.
struct Outcome {
  int code;
  std::string out;
};

class BoardCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Archivers, drivers and the archived list all in the data directory.
    Config("");
    for (const char* program : {"ARJ.EXE", "PKZIP.EXE", "LHA.EXE", "DSZ.COM"}) Executable(program);
    WriteFile(dir_ + "/dialdex-session.cfg", "node_count = 2\n");
  }
  void Config(const std::string& killAccess, const std::string& listPath = "") {
    WriteFile(dir_ + "/DIALDEX.CFG", "\r\n\r\nSZ\r\nSB\r\nSX\r\n\r\n" + listPath + "\r\n(555)\r\nTOWN\r\n" +
                                         (killAccess.empty() ? "100" : killAccess) + "\r\n");
  }
  void Executable(const std::string& name) {
    WriteFile(dir_ + "/" + name, "#!/bin/sh\nexit 0\n");
    ::chmod((dir_ + "/" + name).c_str(), 0755);
  }
  Outcome Check(const std::string& dataDir) const {
    // The environment variable points the check at a socket unit inside the test's directory, and
    // 2>&1 puts errors into the same text as the output.
    const std::string cmd = "DIALDEX_SOCKET_UNIT='" + dir_ + "/dialdex.socket' '" DIALDEX_BIN_DIR
                            "/dialdex-session' --check '" + dataDir + "' 2>&1";
    Outcome o{-1, ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return o;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) o.out += buf;
    const int status = ::pclose(p);
    // A process ended by a signal has no exit code; -1 keeps it from matching the 0 or 1 that the
    // tests expect.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

TEST_F(BoardCheck, AReadyBoardSaysSoAndExitsZero) {
  // MaxConnections equals the node_count of 2 from SetUp; the fault case below raises it to 4.
  WriteFile(dir_ + "/dialdex.socket", "[Socket]\nListenStream=2323\nAccept=yes\nMaxConnections=2\n");
  const Outcome o = Check(dir_);
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(o.out, dir_ + ": ready\n");
}

TEST_F(BoardCheck, EachFaultIsOneLineWithItsFix) {
  struct Case {
    const char* fault;
    // The change is stored as a function so that it runs after the board has been rebuilt, not
    // while the table is being filled.
    std::function<void()> make;
    std::string line;  // the start of the one line expected
  } cases[] = {
      {"data directory missing", [&] { fs::remove_all(dir_ + "/gone"); }, "data directory " + dir_ + "/gone is missing: create it"},
      {"archived list directory missing", [&] { Config("", "lists\\"); },
       "archived list directory \"lists\\\" (DIALDEX.CFG line 7) is missing: create it"},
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
    // This undoes the previous case: it rewrites both configuration files, puts back removed
    // programs and makes them executable again. It does not touch the socket unit, which is why
    // that is removed separately.
    SetUp();  // a ready board again
    fs::remove(dir_ + "/dialdex.socket");
    c.make();
    // This case alone checks another directory, one that is absent; the board itself stays ready.
    const bool gone = std::string(c.fault) == "data directory missing";
    const Outcome o = Check(gone ? dir_ + "/gone" : dir_);
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_EQ(o.out.rfind(c.line, 0), 0u) << o.out;
    // The first newline must be the last character. With empty output both sides would be the
    // largest size value and agree, so the prefix check above is what catches that.
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "one line\n" << o.out;
  }
}

// The door's user is the one who runs the check: a board root set up and
// nobody may write is not ready for nobody.
TEST_F(BoardCheck, ADataDirectoryTheDoorsUserCannotWriteIsAFault) {
  // Only root can switch to nobody, and root itself could write to the directory whatever its
  // mode.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to check as another user";
  ::chmod(dir_.c_str(), 0755);
  // The output goes to a file beside the board, opened by the root shell before the user changes,
  // so nobody needs no right to write it and the board gains no file.
  const std::string cmd = "setpriv --reuid=nobody --regid=nogroup --clear-groups '" DIALDEX_BIN_DIR
                          "/dialdex-session' --check '" + dir_ + "' >'" + dir_ + ".out' 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = ReadFile(dir_ + ".out");
  fs::remove(dir_ + ".out");
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_EQ(out.rfind("data directory " + dir_ + " is not writable by the door's user: chown or chmod it", 0), 0u)
      << out;
}

}  // namespace
}  // namespace dialdex::e2e
