// A host that passes its callers' variables through to the launcher: none of
// them reaches the door or its children, and none changes what they do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/one_entry_board.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

// What a caller's session could carry to a host that forwards it.
std::vector<std::pair<std::string, std::string>> CallersVariables(const std::string& dir) {
  return {{"DIALDEX_DOSADAPT", "/bin/bash"},
          {"BASH_ENV", dir + "/evil.sh"},
          {"ENV", dir + "/evil.sh"},
          {"LD_PRELOAD", dir + "/no-such-library.so"},
          {"DIALDEX_STRICT_MODES", "no"},
          {"DIALDEX_ASK_ADDRESS", "yes"},
          {"REMOTE_ADDR", "192.0.2.66"}};
}

// NAME=value lines (or NUL-separated entries) as the set of their names.
std::set<std::string> NamesIn(const std::string& text, char separator) {
  std::set<std::string> names;
  std::stringstream in(text);
  for (std::string entry; std::getline(in, entry, separator);)
    if (const auto eq = entry.find('='); eq != std::string::npos && eq > 0) names.insert(entry.substr(0, eq));
  return names;
}

class ForwardingHost : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteOneEntryBoard(dir_);
    WriteFile(dir_ + "/DOOR32.SYS",
              "0\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n10\r\n60\r\n1\r\n4\r\n");
    // The sysop's settings: a UTF-8 terminal with nothing between that acts
    // on control bytes, so the download is tried.
    WriteFile(dir_ + "/dialdex-session.cfg", "clean_line = yes\n");
    // Anything that ran it would leave a mark.
    WriteFile(dir_ + "/evil.sh", "touch '" + Marker() + "'\n");
    // Stand-ins for the archiver and the driver that write down their
    // environment first.
    Executable(dir_ + "/ARJ.EXE", "#!/bin/sh\n/usr/bin/env > '" + dir_ + "/archiver.env'\ncp \"$3\" \"$2\"\n");
    Executable(dir_ + "/DSZ.COM", "#!/bin/sh\n/usr/bin/env > '" + dir_ + "/driver.env'\nexit 3\n");
  }
  static void Executable(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    ::chmod(path.c_str(), 0755);
  }
  std::string Marker() const { return dir_ + "/ran"; }
  std::unique_ptr<PtySession> Launch() const {
    return std::make_unique<PtySession>(
        LaunchOptions{kSession, {dir_ + "/DOOR32.SYS", "4", dir_}, dir_, CallersVariables(dir_)});
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

TEST_F(ForwardingHost, TheCallersVariablesReachNeitherTheDoorNorItsChildren) {
  const std::unique_ptr<PtySession> s = Launch();
  ASSERT_TRUE(s->WaitForRow(23, "Press Any Key...")) << s->Dump();
  // The launcher became the door: its environment is the one built for it.
  const std::set<std::string> door = NamesIn(ReadFile("/proc/" + std::to_string(s->Pid()) + "/environ"), '\0');
  s->Send(" ");
  ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
  s->Send("L");
  ASSERT_TRUE(s->WaitForRow(23, "Packing Method Selection: ")) << s->Dump();
  s->Send("A");
  ASSERT_TRUE(s->WaitForRow(23, "Transfer Protocol Selection: ")) << s->Dump();
  s->Send("Z");
  ASSERT_TRUE(s->WaitForRow(23, "Command:", 20000)) << s->Dump();
  s->Send("Q");
  ASSERT_TRUE(s->WaitForText("quit?")) << s->Dump();
  s->Send("Y");
  EXPECT_EQ(s->WaitExit(), 0) << s->Dump();

  const std::set<std::string> documentedForTheDoor = {
      "PATH", "HOME", "TERM", "LC_ALL", "LC_CTYPE", "LANG", "DIALDEX_CALLER", "SLBBS", "DIALDEX_MONITOR",
      "DIALDEX_LIMITS", "DIALDEX_IDLE_MINUTES", "DIALDEX_LOG", "DIALDEX_NODE", "DIALDEX_CLEAN_LINE"};
  EXPECT_TRUE(std::includes(documentedForTheDoor.begin(), documentedForTheDoor.end(), door.begin(), door.end()))
      << ::testing::PrintToString(door);
  EXPECT_TRUE(door.contains("DIALDEX_CLEAN_LINE")) << "the sysop's setting";

  // sh adds PWD and perhaps SHLVL and _ of its own.
  const std::set<std::string> documentedForChildren = {"PATH",         "HOME", "TERM",  "LC_ALL",  "LC_CTYPE",
                                                       "LANG",         "DIALDEX_LOG",   "DIALDEX_NODE",
                                                       "PWD",          "SHLVL", "_"};
  for (const char* file : {"/archiver.env", "/driver.env"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(dir_ + file)) << s->Dump();
    std::set<std::string> child = NamesIn(ReadFile(dir_ + file), '\n');
    if (std::string(file) == "/driver.env") {
      EXPECT_EQ(child.erase("DIALDEX_ESCAPE_CONTROLS"), 1u) << "the door tells the driver";
    }
    EXPECT_TRUE(
        std::includes(documentedForChildren.begin(), documentedForChildren.end(), child.begin(), child.end()))
        << ReadFile(dir_ + file);
  }
  EXPECT_FALSE(fs::exists(Marker()));
  const std::string log = ReadFile(dir_ + "/DIALDEX.LOG");
  EXPECT_EQ(log.find("192.0.2.66"), std::string::npos) << log;
}

// DIALDEX_STRICT_MODES=no from the caller turns nothing off: a host directory
// every account may write is still refused.
TEST_F(ForwardingHost, StrictModesStayOnWhateverTheCallerSays) {
  fs::create_directories(dir_ + "/HOST");
  ::chmod((dir_ + "/HOST").c_str(), 01777);
  const std::unique_ptr<PtySession> s = Launch();
  EXPECT_EQ(s->WaitExit(), 5) << s->Dump();
  EXPECT_NE(s->Output().find("writable by every account"), std::string::npos) << s->Output();
  EXPECT_FALSE(fs::exists(Marker()));
}

}  // namespace
}  // namespace dialdex::e2e
