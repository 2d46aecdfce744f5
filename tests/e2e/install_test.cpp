// The installed programs: `cmake --install` into a prefix and the Debian
// package unpacked into a root put everything where the docs say, and the
// demo board runs from there through the installed launcher and door. The
// man pages render without a warning.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kBuildDir = DIALDEX_BIN_DIR "/..";

int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool Have(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null 2>&1") == 0; }

using test_support::TempDir;

// Relative to the prefix.
const char* const kInstalled[] = {
    "bin/dialdex",
    "bin/dialdex-config",
    "bin/dialdex-session",
    "bin/dialdex-monitor",
    "bin/dosadapt",
    "bin/dialdex-list",
    "lib/dialdex/adapters/ARJ.EXE",
    "lib/dialdex/adapters/PKZIP.EXE",
    "lib/dialdex/adapters/LHA.EXE",
    "lib/dialdex/adapters/DSZ.COM",
    "lib/dialdex/adapters/dosadapt",
    "lib/dialdex/telnet-node",
    "share/man/man1/dialdex.1",
    "share/man/man1/dialdex-config.1",
    "share/man/man1/dialdex-session.1",
    "share/man/man1/dialdex-monitor.1",
    "share/man/man1/dialdex-list.1",
    "share/doc/dialdex/README.md",
    "share/doc/dialdex/docs/session-launcher.md",
    "share/doc/dialdex/docs/telnet.md",
    "share/doc/dialdex/adapters/README.md",
    "share/doc/dialdex/examples/dialdex.socket",
    "share/doc/dialdex/examples/dialdex@.service",
    "share/doc/dialdex/examples/inetd.conf",
    "share/dialdex/demo/DIALDEX.CFG",
    "share/dialdex/demo/DIALDEX.DAT",
    "share/dialdex/demo/DOOR32.SYS",
    "share/dialdex/demo/dialdex-session.cfg",
};

void ExpectLaidOut(const std::string& prefix) {
  for (const char* file : kInstalled) EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  for (const char* program : {"bin/dialdex", "bin/dialdex-session", "lib/dialdex/adapters/ARJ.EXE",
                              "lib/dialdex/adapters/dosadapt", "lib/dialdex/telnet-node"})
    EXPECT_EQ(::access((prefix + "/" + program).c_str(), X_OK), 0) << program;
}

// A local session of a copy of the installed demo board, started by the
// installed launcher, which finds the door beside itself; then Quit.
void ExpectDemoSessionRuns(const std::string& prefix) {
  TempDir board{"e2e"};
  fs::copy(prefix + "/share/dialdex/demo", board.Path(), fs::copy_options::recursive);
  PtySession s(LaunchOptions{prefix + "/bin/dialdex-session", {"DOOR32.SYS", "1", "."}, board.Path(), {}});
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(19, "Page:")) << s.Dump();
  EXPECT_TRUE(s.WaitForText("ANVIL & ORE")) << s.Dump();
  EXPECT_TRUE(s.WaitForRow(25, " User: DEMO CALLER")) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(s.WaitExit(), 0);
}

// An installed archiver script packs through the dosadapt beside it, with an
// empty environment as under a BBS host.
void ExpectAdapterPacks(const std::string& prefix) {
  if (!Have("zip")) return;
  TempDir work{"e2e"};
  fs::create_directory(work.Path() + "/lists");
  WriteFile(work.Path() + "/lists/BBSLIST.TXT", "list\r\n");
  EXPECT_EQ(Shell("cd '" + work.Path() + "' && env -i '" + prefix +
                  "/lib/dialdex/adapters/PKZIP.EXE' 'LISTS\\BBSLIST.ZIP' 'LISTS\\BBSLIST.TXT' >/dev/null"),
            0);
  EXPECT_TRUE(fs::exists(work.Path() + "/lists/BBSLIST.ZIP"));
}

// The node script of the telnet examples, run as telnetd runs it: each caller
// gets the first free node of the demo board's two, a third is turned away,
// and a node is free again once its caller has quit.
void ExpectTelnetCallersTakeFreeNodes(const std::string& prefix) {
  TempDir board{"e2e"};
  fs::copy(prefix + "/share/dialdex/demo", board.Path(), fs::copy_options::recursive);
  const std::string node = prefix + "/lib/dialdex/telnet-node";
  auto call = [&] { return std::make_unique<PtySession>(LaunchOptions{node, {board.Path()}, board.Path(), {}}); };
  auto first = call();
  ASSERT_TRUE(first->WaitForRow(23, "Press Any Key...")) << first->Dump();
  auto second = call();
  ASSERT_TRUE(second->WaitForRow(23, "Press Any Key...")) << second->Dump();
  EXPECT_TRUE(fs::exists(board.Path() + "/HOST/NODE1/CONFIG.SL2"));
  EXPECT_TRUE(fs::exists(board.Path() + "/HOST/NODE2/CONFIG.SL2"));
  {
    auto third = call();
    EXPECT_TRUE(third->WaitForText("All 2 nodes are busy")) << third->Dump();
    EXPECT_EQ(third->WaitExit(), 1);
  }
  first->Send(" ");
  ASSERT_TRUE(first->WaitForRow(23, "Command:")) << first->Dump();
  first->Send("q");
  ASSERT_TRUE(first->WaitForText("quit?")) << first->Dump();
  first->Send("y");
  EXPECT_EQ(first->WaitExit(), 0);
  fs::remove(board.Path() + "/telnet/NODE1.SYS");
  auto again = call();
  ASSERT_TRUE(again->WaitForRow(23, "Press Any Key...")) << again->Dump();
  EXPECT_NE(ReadFile(board.Path() + "/telnet/NODE1.SYS").find("\r\n1\r\n"), std::string::npos);
}

TEST(Install, IntoAPrefixPutsEverythingWhereTheDocsSayAndRuns) {
  TempDir prefix{"e2e"};
  ASSERT_EQ(Shell("cmake --install '" + kBuildDir + "' --prefix '" + prefix.Path() + "' >/dev/null"), 0);
  ExpectLaidOut(prefix.Path());
  ExpectDemoSessionRuns(prefix.Path());
  ExpectAdapterPacks(prefix.Path());
  ExpectTelnetCallersTakeFreeNodes(prefix.Path());
}

TEST(Install, TheDebianPackageUnpacksAndRunsWithItsDependsComputed) {
  if (!Have("cpack") || !Have("dpkg-deb") || !Have("dpkg-shlibdeps")) GTEST_SKIP() << "cpack or dpkg-dev missing";
  TempDir out{"e2e"};
  ASSERT_EQ(Shell("cpack -G DEB -B '" + out.Path() + "' --config '" + kBuildDir + "/CPackConfig.cmake' >'" +
                  out.Path() + "/cpack.log' 2>&1"),
            0)
      << ReadFile(out.Path() + "/cpack.log");
  std::string deb;
  for (const auto& entry : fs::directory_iterator(out.Path()))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_NE(deb.find("/dialdex_" DIALDEX_VERSION "_"), std::string::npos) << ReadFile(out.Path() + "/cpack.log");
  ASSERT_EQ(Shell("dpkg-deb -f '" + deb + "' Depends >'" + out.Path() + "/depends'"), 0);
  const std::string depends = ReadFile(out.Path() + "/depends");
  for (const char* library : {"libc6 (>=", "libstdc++6 (>="}) EXPECT_NE(depends.find(library), std::string::npos) << depends;

  const std::string root = out.Path() + "/root";
  ASSERT_EQ(Shell("dpkg-deb -x '" + deb + "' '" + root + "'"), 0);
  ExpectLaidOut(root + "/usr");
  ExpectDemoSessionRuns(root + "/usr");
  ExpectAdapterPacks(root + "/usr");
}

TEST(ManPages, RenderWithoutAWarning) {
  if (!Have("mandoc") || !Have("groff") || !Have("man")) GTEST_SKIP() << "mandoc, groff or man missing";
  std::vector<std::string> pages;
  for (const auto& entry : fs::directory_iterator(DIALDEX_SOURCE_DIR "/man"))
    if (entry.path().extension() == ".1") pages.push_back(entry.path().string());
  EXPECT_GE(pages.size(), 4u);
  TempDir out{"e2e"};
  const std::string log = out.Path() + "/log";
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Shell("mandoc -T lint -W warning '" + page + "' >'" + log + "' 2>&1"), 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(log), "");
    EXPECT_EQ(Shell("groff -ww -man -Tutf8 -z '" + page + "' >'" + log + "' 2>&1"), 0);
    EXPECT_EQ(ReadFile(log), "");
    EXPECT_EQ(Shell("MANWIDTH=80 man -l '" + page + "' 2>'" + log + "' | grep -q '^NAME'"), 0);
    EXPECT_EQ(ReadFile(log), "");
  }
}

}  // namespace
}  // namespace dialdex::e2e
