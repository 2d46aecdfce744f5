// The sysop log as a sysop reads it after a day: one line per event from the
// launcher and the door, each with its time and node; and a run-time error
// after a child program still readable on the caller's screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

std::string Door32(int commType, int minutes) {
  return std::to_string(commType) + "\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n" +
         std::to_string(minutes) + "\r\n1\r\n2\r\n";
}

// "2026-12-23T10:55:00 node 2 PROGRAM: ": date and time, node, program.
bool LinePrefixed(const std::string& line, const std::string& program) {
  const std::string shape = "dddd-dd-ddTdd:dd:dd";
  if (line.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return false;
  }
  const std::string rest = " node 2 " + program + ": ";
  return line.compare(shape.size(), rest.size(), rest) == 0;
}

class SysopLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Host path empty; archivers and the list in the data directory.
    WriteFile(dir_ + "/DIALDEX.CFG", test_support::DoorConfigText());
    WriteFile(dir_ + "/DOOR32.SYS", Door32(0, 45));
  }

  std::string Log() const { return fs::exists(dir_ + "/DIALDEX.LOG") ? ReadFile(dir_ + "/DIALDEX.LOG") : ""; }
  int RunLauncher() const {
    std::string cmd = "'" + kSession + "' '" + dir_ + "/DOOR32.SYS' 2 '" + dir_ + "' </dev/null >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

TEST_F(SysopLog, SessionStartAndEndWithTimeAndNode) {
  PtySession s(LaunchOptions{kSession, {dir_ + "/DOOR32.SYS", "2", dir_}, dir_, {}});
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  ASSERT_EQ(s.WaitExit(), 0);

  const std::string log = Log();
  std::vector<std::string> all = LinesWith(log, "");
  ASSERT_EQ(all.size(), 2u) << log;
  EXPECT_TRUE(LinePrefixed(all[0], "dialdex-session")) << all[0];
  EXPECT_TRUE(LinePrefixed(all[1], "dialdex")) << all[1];
  EXPECT_NE(all[0].find("dialdex-session: session start: caller ANN CALLER, comm type 0 (local), time limit 45 minutes"),
            std::string::npos) << log;
  EXPECT_NE(all[1].find("dialdex: session end: exit code 0, 0 minutes used"), std::string::npos) << log;
}

TEST_F(SysopLog, LauncherRefusalsGoToTheLogTheSettingsName) {
  fs::remove(dir_ + "/DIALDEX.CFG");
  EXPECT_EQ(RunLauncher(), 64);
  EXPECT_EQ(LinesWith(Log(), "node 2 dialdex-session: refused: no DIALDEX.CFG in " + dir_).size(), 1u) << Log();

  // Settings that cannot be read are logged where the log is by default.
  fs::remove(dir_ + "/DIALDEX.LOG");
  WriteFile(dir_ + "/dialdex-session.cfg", "idle_minutes = soon\n");
  EXPECT_EQ(RunLauncher(), 65);
  EXPECT_EQ(LinesWith(Log(), "refused: settings " + dir_ + "/dialdex-session.cfg line 1: idle_minutes").size(), 1u)
      << Log();

  // A log of another name, and none at all.
  fs::remove(dir_ + "/DIALDEX.LOG");
  WriteFile(dir_ + "/dialdex-session.cfg", "log_file = SYSOP.LOG\n");
  EXPECT_EQ(RunLauncher(), 64);
  EXPECT_EQ(LinesWith(ReadFile(dir_ + "/SYSOP.LOG"), "refused: no DIALDEX.CFG").size(), 1u);
  WriteFile(dir_ + "/dialdex-session.cfg", "log_file =\n");
  EXPECT_EQ(RunLauncher(), 64);
  EXPECT_FALSE(fs::exists(dir_ + "/DIALDEX.LOG"));
}

TEST_F(SysopLog, RunTimeErrorAfterAChildStaysOnTheCallersScreen) {
  // An archiver that takes the text list away: the door's erase then fails.
  WriteFile(dir_ + "/ARJ.EXE", "#!/bin/sh\necho packing the list\nrm -f BBSLIST.TXT\n");
  ::chmod((dir_ + "/ARJ.EXE").c_str(), 0755);
  PtySession s(LaunchOptions{kSession, {dir_ + "/DOOR32.SYS", "2", dir_}, dir_, {}});
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  s.Send("l");
  ASSERT_TRUE(s.WaitForRow(23, "Packing Method Selection: ")) << s.Dump();
  s.Send("a");
  EXPECT_EQ(s.WaitExit(), 2);
  // Nothing painted over it on the way out.
  EXPECT_TRUE(s.WaitForText("run-time error 2: erase BBSLIST.TXT: file not found", 2000)) << s.Dump();

  const std::string log = Log();
  EXPECT_EQ(LinesWith(log, "node 2 dialdex: run-time error 2: erase BBSLIST.TXT: file not found").size(), 1u) << log;
  EXPECT_EQ(LinesWith(log, "node 2 dialdex: session end: exit code 2").size(), 1u) << log;
}

TEST_F(SysopLog, DoorWithoutTheLauncherLogsOnlyWhereDialdexLogSays) {
  fs::remove(dir_ + "/DIALDEX.CFG");
  const std::string log = dir_ + "/door.log";
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir_, {{"DIALDEX_LOG", log}}});
  ASSERT_TRUE(s.WaitForText("Press Any Key")) << s.Dump();
  s.Send(" ");
  EXPECT_EQ(s.WaitExit(), 2);
  const std::string text = ReadFile(log);
  EXPECT_EQ(LinesWith(text, "node - dialdex: run-time error 2: open dialdex.cfg: file not found").size(), 1u) << text;
  EXPECT_EQ(LinesWith(text, "node - dialdex: session end: exit code 2, 0 minutes used").size(), 1u) << text;
  EXPECT_FALSE(fs::exists(dir_ + "/DIALDEX.LOG"));
}

}  // namespace
}  // namespace dialdex::e2e
