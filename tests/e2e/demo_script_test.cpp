// scripts/demo as a newcomer's first command, run unattended: it builds the
// programs in a new tree where the test-only packages cannot be found (GTest
// disabled, pkg-config seeing libtelnet, libcares and libcurl alone, so
// neither libvterm nor ncurses), installs nothing when every package it needs
// is there, and brings the demo board's welcome screen up on an 80 x 25 pty;
// Q, then Y, leaves the door.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string PkgConfigFile(const std::string& module) {
  std::unique_ptr<FILE, decltype(&pclose)> out(popen(("pkg-config --variable=pcfiledir " + module).c_str(), "r"),
                                               pclose);
  char dir[4096] = {};
  if (!out || !fgets(dir, sizeof dir, out.get())) return {};
  std::string path(dir);
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path + "/" + module + ".pc";
}

// apt-get and sudo that note their call and fail, first on the script's PATH.
void PutInstallerStubs(const std::string& dir, const std::string& log) {
  fs::create_directory(dir);
  for (const char* tool : {"apt-get", "sudo"}) {
    const std::string path = dir + "/" + tool;
    WriteFile(path, "#!/bin/sh\necho \"$0 $*\" >>'" + log + "'\nexit 1\n");
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  }
}

TEST(DemoScript, BuildsWithoutTheTestPackagesAndReachesTheWelcomeScreen) {
  TempDir work{"e2e"};
  const std::string telnetPc = PkgConfigFile("libtelnet");
  ASSERT_TRUE(fs::exists(telnetPc)) << "pkg-config does not know libtelnet";
  fs::create_directory(work / "pkgconfig");
  fs::create_symlink(telnetPc, work / "pkgconfig/libtelnet.pc");
  const std::string caresPc = PkgConfigFile("libcares");
  ASSERT_TRUE(fs::exists(caresPc)) << "pkg-config does not know libcares";
  fs::create_symlink(caresPc, work / "pkgconfig/libcares.pc");
  const std::string curlPc = PkgConfigFile("libcurl");
  ASSERT_TRUE(fs::exists(curlPc)) << "pkg-config does not know libcurl";
  fs::create_symlink(curlPc, work / "pkgconfig/libcurl.pc");
  PutInstallerStubs(work / "stubs", work / "installer.log");
  const char* path = std::getenv("PATH");

  PtySession s(LaunchOptions{DIALDEX_SOURCE_DIR "/scripts/demo",
                             {"-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"},
                             work.Path(),
                             {{"DIALDEX_BUILD_DIR", work / "build"},
                              {"DIALDEX_DEMO_RUN", work / "demo-run"},
                              {"PKG_CONFIG_LIBDIR", work / "pkgconfig"},
                              {"PATH", work / "stubs" + ":" + (path ? path : "/usr/bin:/bin")},
                              {"CMAKE_BUILD_PARALLEL_LEVEL", "4"}}});
  // A build of every program from nothing.
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 240000)) << s.Dump();
  EXPECT_FALSE(fs::exists(work / "installer.log")) << ReadFile(work / "installer.log");
  EXPECT_TRUE(fs::exists(work / "demo-run/DIALDEX.DAT"));

  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
}  // namespace dialdex::e2e
