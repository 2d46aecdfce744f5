// The installed programs: `cmake --install` into a prefix and the Debian
// package (built from a clean build tree, installed into a root) put
// everything where the docs say, and the demo board runs from there through
// the installed launcher and door. The package's programs are hardened, its
// settings survive an upgrade, lintian finds no error. The man pages render
// without a warning.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "e2e/harness/socket_host.h"
#include "support/crlf_text.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

using test_support::CrlfLines;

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
    "bin/dialdex-call",
    "lib/dialdex/adapters/ARJ.EXE",
    "lib/dialdex/adapters/PKZIP.EXE",
    "lib/dialdex/adapters/LHA.EXE",
    "lib/dialdex/adapters/DSZ.COM",
    "lib/dialdex/adapters/dosadapt",
    "lib/dialdex/telnet-node",
    "share/man/man1/dialdex.1.gz",
    "share/man/man1/dialdex-config.1.gz",
    "share/man/man1/dialdex-session.1.gz",
    "share/man/man1/dialdex-monitor.1.gz",
    "share/man/man1/dialdex-list.1.gz",
    "share/man/man1/dialdex-call.1.gz",
    "share/doc/dialdex/README.md",
    "share/doc/dialdex/copyright",
    "share/doc/dialdex/changelog.gz",
    "share/doc/dialdex/docs/session-launcher.md",
    "share/doc/dialdex/docs/telnet.md",
    "share/doc/dialdex/adapters/README.md",
    "share/doc/dialdex/examples/dialdex.socket",
    "share/doc/dialdex/examples/dialdex@.service",
    "share/doc/dialdex/examples/inetd.conf",
    "share/doc/dialdex/examples/logrotate",
    "share/dialdex/demo/DIALDEX.CFG",
    "share/dialdex/demo/DIALDEX.DAT",
    "share/dialdex/demo/DOOR32.SYS",
    "share/dialdex/demo/dialdex-session.cfg",
};

// etc: where the prefix keeps its settings.
void ExpectLaidOut(const std::string& prefix, const std::string& etc) {
  for (const char* file : kInstalled) EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  EXPECT_TRUE(fs::exists(etc + "/dialdex/telnet-node.conf"));
  EXPECT_TRUE(fs::exists(etc + "/dialdex/dialdex-list.conf"));
  EXPECT_TRUE(fs::exists(prefix + "/lib/systemd/system/dialdex-list.timer"));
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
  // The settings' idle limit reaches the launcher after the board's own settings.
  const std::string nodeSettings = ReadFile(board.Path() + "/telnet/NODE1.CFG");
  EXPECT_EQ(nodeSettings.rfind(ReadFile(board.Path() + "/dialdex-session.cfg"), 0), 0u) << nodeSettings;
  EXPECT_TRUE(nodeSettings.ends_with("\nidle_minutes = 10\n")) << nodeSettings;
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

// The node script as inetd and systemd start it, on the caller's connection
// itself: the door speaks telnet there (it asks for the terminal type, and a
// Linux terminal gets UTF-8) and the sysop log names where the caller is.
void ExpectNodeScriptServesTheCallersSocket(const std::string& prefix) {
  TempDir board{"e2e"};
  fs::copy(prefix + "/share/dialdex/demo", board.Path(), fs::copy_options::recursive);
  SocketHost host;
  PtySession s(LaunchOptions{prefix + "/bin/dialdex-call",
                             {"--terminal-type", "xterm-256color", "127.0.0.1", std::to_string(host.Port())},
                             board.Path(),
                             {}});
  ASSERT_TRUE(host.AcceptAndRun({prefix + "/lib/dialdex/telnet-node", board.Path()}));
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText("Page: ")) << s.Dump();
  EXPECT_NE(s.Dump().find("\xE2\x95\x90"), std::string::npos) << s.Dump();  // the page's ═ rule
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("quit?")) << s.Dump();
  s.Send("y");
  EXPECT_EQ(host.WaitExit(), 0);
  EXPECT_EQ(ReadFile(board.Path() + "/telnet/NODE1.SYS").substr(0, 6), "2\r\n0\r\n");
  const std::string log = ReadFile(board.Path() + "/DIALDEX.LOG");
  EXPECT_NE(log.find("caller GUEST (anonymous) from 127.0.0.1, comm type 2 (telnet)"), std::string::npos) << log;
  EXPECT_NE(log.find("quit by \"GUEST\" (anonymous) from 127.0.0.1\n"), std::string::npos) << log;

  // What the script has to say to the sysop does not go to the caller.
  SocketHost second;
  PtySession t(LaunchOptions{prefix + "/bin/dialdex-call", {"127.0.0.1", std::to_string(second.Port())}, board.Path(), {}});
  ASSERT_TRUE(second.AcceptAndRun({prefix + "/lib/dialdex/telnet-node", board.Path() + "/none"}));
  EXPECT_TRUE(t.WaitForText("This board cannot take calls just now")) << t.Dump();
  EXPECT_EQ(second.WaitExit(), 1);
  EXPECT_EQ(t.Dump().find("telnet-node:"), std::string::npos) << t.Dump();
}

// Who decides the node script's charset: the settings file's charset when
// it forces one, else the board's line_charset when it has one, else the
// caller's terminal type (TERM, as telnetd sets it). telnetd clears the
// environment, so the call starts without DIALDEX_CHARSET.
void ExpectNodeScriptCharset(const std::string& prefix) {
  struct Case {
    const char* charset;      // in telnet-node.conf
    const char* lineCharset;  // in the board's dialdex-session.cfg, or ""
    const char* term;
    bool utf8;
  };
  const Case cases[] = {
      {"auto", "", "xterm-256color", true},
      {"auto", "", "ansi", false},
      {"auto", "cp437", "xterm-256color", false},
      {"auto", "utf8", "ansi", true},
      {"cp437", "utf8", "xterm", false},
  };
  const std::string conf = prefix + "/etc/dialdex/telnet-node.conf";
  const std::string shipped = ReadFile(conf);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " / " + c.lineCharset + " / " + c.term);
    std::string settings = shipped;
    settings.replace(settings.find("\ncharset = auto"), 15, std::string("\ncharset = ") + c.charset);
    WriteFile(conf, settings);
    TempDir board{"e2e"};
    fs::copy(prefix + "/share/dialdex/demo", board.Path(), fs::copy_options::recursive);
    if (*c.lineCharset)
      WriteFile(board.Path() + "/dialdex-session.cfg",
                ReadFile(board.Path() + "/dialdex-session.cfg") + "line_charset = " + c.lineCharset + "\n");
    PtySession s(LaunchOptions{"/usr/bin/env",
                               {"-u", "DIALDEX_CHARSET", std::string("TERM=") + c.term,
                                prefix + "/lib/dialdex/telnet-node", board.Path()},
                               board.Path(),
                               {}});
    ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText("Page: ")) << s.Dump();
    EXPECT_EQ(s.Dump().find("\xE2\x95\x90") != std::string::npos, c.utf8) << s.Dump();  // the page's ═ rule
  }
  WriteFile(conf, shipped);
}

TEST(Install, IntoAPrefixPutsEverythingWhereTheDocsSayAndRuns) {
  TempDir prefix{"e2e"};
  ASSERT_EQ(Shell("cmake --install '" + kBuildDir + "' --prefix '" + prefix.Path() + "' >/dev/null"), 0);
  ExpectLaidOut(prefix.Path(), prefix.Path() + "/etc");
  ExpectDemoSessionRuns(prefix.Path());
  ExpectAdapterPacks(prefix.Path());
  ExpectTelnetCallersTakeFreeNodes(prefix.Path());
  ExpectNodeScriptServesTheCallersSocket(prefix.Path());
  ExpectNodeScriptCharset(prefix.Path());
}

// The installed caller calls a board on the socket a host hands the door,
// and takes the List command's Zmodem download through rz: the archive
// arrives byte for byte. The board's adapters are the installed ones.
void ExpectInstalledCallerDownloads(const std::string& prefix) {
  for (const char* tool : {"rz", "sz", "zip"})
    if (!Have(tool)) return;
  TempDir board{"e2e"}, inboxDir{"e2e"};
  const std::string dir = board.Path(), inbox = inboxDir.Path(), log = inbox + "/rz.log";
  fs::copy_file(prefix + "/share/dialdex/demo/DIALDEX.DAT", dir + "/DIALDEX.DAT");
  fs::create_directory_symlink(prefix + "/lib/dialdex/adapters", dir + "/ADAPT");
  fs::create_directory(dir + "/LISTS");
  WriteFile(log, "");
  WriteFile(dir + "/DIALDEX.CFG", CrlfLines({"", "ADAPT\\", "PORT 1 SZ", "PORT 1 SB", "PORT 1 SX -K", "ADAPT\\", "LISTS\\",
                                             "(555)", "TOWN, AB.", "100"}));
  SocketHost host;
  PtySession s(LaunchOptions{prefix + "/bin/dialdex-call",
                             {"--receive-dir", inbox, "127.0.0.1", std::to_string(host.Port())}, dir, {}});
  const char* tail = "38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n1\r\n";
  ASSERT_TRUE(host.AcceptAndStart(SocketSession{dir + "/DOOR32.SYS", tail, "1", dir, {{"DIALDEX_CHARSET", "utf8"}}}));
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...", 20000)) << s.Dump() << host.Stderr();
  s.Send("\r");
  for (const auto& [screen, key] : {std::pair{"Command:", "l"}, std::pair{"Packing Method Selection: ", "z"},
                                    std::pair{"Transfer Protocol Selection: ", "z"}}) {
    ASSERT_TRUE(s.WaitForRow(23, screen, 20000)) << s.Dump();
    s.Send(key);
  }
  // rz may end with nothing new on the screen: the log is looked at between
  // short waits for the line.
  bool rzDone = false;
  for (int i = 0; i < 600 && !rzDone; ++i) {
    rzDone = ReadFile(log).find("rz exit") != std::string::npos;
    if (!rzDone) s.Pump(100);
  }
  ASSERT_TRUE(rzDone) << s.Dump() << host.Stderr();
  EXPECT_NE(ReadFile(log).find("rz exit 0"), std::string::npos) << ReadFile(log);
  ASSERT_TRUE(s.WaitForRow(23, "Command:", 30000)) << s.Dump();
  const std::string sent = ReadFile(dir + "/LISTS/BBSLIST.ZIP");
  EXPECT_GT(sent.size(), 100u);
  EXPECT_TRUE(ReadFile(inbox + "/BBSLIST.ZIP") == sent) << "the archive arrived changed";
  s.Send("\x1d");  // the caller leaves
  EXPECT_TRUE(s.WaitForText("Connection closed")) << s.Dump();
  EXPECT_EQ(host.WaitExit(), 1) << host.Stderr();
}

// What a command printed (stdout and stderr together).
std::string Capture(const std::string& command, const std::string& spool) {
  Shell("(" + command + ") >'" + spool + "' 2>&1");
  return ReadFile(spool);
}

// The distribution's hardening as the program's ELF headers show it:
// position independent, relocations bound at start and read-only, the
// fortified string and memory calls and the stack protector linked in.
void ExpectHardened(const std::string& program, const std::string& spool) {
  SCOPED_TRACE(program);
  EXPECT_NE(Capture("readelf -hW '" + program + "'", spool).find("DYN (Position-Independent"), std::string::npos);
  const std::string dynamic = Capture("readelf -dW '" + program + "'", spool);
  EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
  EXPECT_NE(dynamic.find("PIE"), std::string::npos) << dynamic;
  EXPECT_NE(Capture("readelf -lW '" + program + "'", spool).find("GNU_RELRO"), std::string::npos);
  const std::string symbols = Capture("readelf --dyn-syms -W '" + program + "'", spool);
  EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
  EXPECT_NE(symbols.find("_chk@"), std::string::npos) << "no fortified call";
}

// An empty dpkg database under root, for dpkg --root.
void MakeDpkgRoot(const std::string& root) {
  for (const char* dir : {"info", "updates", "triggers"}) fs::create_directories(root + "/var/lib/dpkg/" + dir);
  WriteFile(root + "/var/lib/dpkg/status", "");
}

std::string DpkgInto(const std::string& root, const std::string& action) {
  // The package's own scripts run outside the root (they leave a root alone);
  // its libraries' packages are not in this database. dpkg runs ldconfig and
  // start-stop-daemon from the sbin folders, which a user's PATH on Debian lacks.
  return "PATH=\"$PATH:/usr/local/sbin:/usr/sbin:/sbin\" dpkg --root='" + root +
         "' --force-not-root --force-depends --force-script-chrootless " + action + " </dev/null";
}

std::string OnlyDeb(const std::string& dir) {
  std::string deb;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  return deb;
}

// The package as a sysop makes it: a fresh build tree of the source with no
// build type given and no tests, then the deb target. Then what the sysop
// does with it: install, run the door, change a setting, upgrade, remove.
TEST(Install, TheDebianPackageIsHardenedCleanAndKeepsItsSettingsAcrossAnUpgrade) {
#if defined(__SANITIZE_ADDRESS__)
  // The package is a fresh build of its own, the same under every test
  // build: the plain build's run makes it, once per test command.
  GTEST_SKIP() << "packaged by the plain build's run";
#endif
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "readelf", "dpkg"})
    if (!Have(tool)) GTEST_SKIP() << tool << " missing";
  TempDir work{"e2e"};
  const std::string build = work.Path() + "/build", log = work.Path() + "/build.log";
  const std::string spool = work.Path() + "/spool";
  const unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  ASSERT_EQ(Shell("cmake -S '" DIALDEX_SOURCE_DIR "' -B '" + build + "' -DDIALDEX_TESTS=OFF >'" + log +
                  "' 2>&1 && cmake --build '" + build + "' --target deb -j" + std::to_string(jobs) + " >>'" + log +
                  "' 2>&1"),
            0)
      << ReadFile(log);
  EXPECT_NE(ReadFile(build + "/CMakeCache.txt").find("CMAKE_BUILD_TYPE:STRING=Release"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(build + "/bin"))
    EXPECT_EQ(entry.path().filename().string().find("_test"), std::string::npos) << entry.path() << " was built";
  const std::string deb = OnlyDeb(build);
  ASSERT_NE(deb.find("/dialdex_" DIALDEX_VERSION "_"), std::string::npos) << ReadFile(log);

  const std::string depends = Capture("dpkg-deb -f '" + deb + "' Depends", spool);
  for (const char* library : {"libc6 (>=", "libstdc++6 (>="}) EXPECT_NE(depends.find(library), std::string::npos) << depends;
  EXPECT_NE(Capture("dpkg-deb -f '" + deb + "' Maintainer", spool).find("@"), std::string::npos);
  EXPECT_EQ(Capture("dpkg-deb --ctrl-tarfile '" + deb + "' | tar -xOf - ./conffiles", spool),
            "/etc/dialdex/telnet-node.conf\n/etc/dialdex/dialdex-list.conf\n");
  if (Have("lintian")) {
    const std::string report = Capture("lintian --tag-display-limit 0 '" + deb + "'", spool);
    EXPECT_EQ(report.find("\nE: "), std::string::npos) << report;
    EXPECT_NE(report.rfind("E: ", 0), 0u) << report;
  }

  const std::string root = work.Path() + "/root";
  MakeDpkgRoot(root);
  ASSERT_EQ(Shell(DpkgInto(root, "-i '" + deb + "'") + " >'" + log + "' 2>&1"), 0) << ReadFile(log);
  ExpectLaidOut(root + "/usr", root + "/etc");
  for (const char* program : {"dialdex", "dialdex-config", "dialdex-session", "dialdex-monitor", "dosadapt",
                              "dialdex-list", "dialdex-call"})
    ExpectHardened(root + "/usr/bin/" + program, spool);
  ExpectDemoSessionRuns(root + "/usr");
  ExpectAdapterPacks(root + "/usr");
  ExpectInstalledCallerDownloads(root + "/usr");

  // The sysop gives guests more access; a newer build of the package keeps it,
  // and the node script hands it to each caller.
  const std::string conf = root + "/etc/dialdex/telnet-node.conf";
  std::string settings = ReadFile(conf);
  ASSERT_NE(settings.find("\naccess = 10\n"), std::string::npos) << settings;
  settings.replace(settings.find("\naccess = 10\n"), 13, "\naccess = 55\n");
  WriteFile(conf, settings);
  const std::string newer = work.Path() + "/newer";
  ASSERT_EQ(Shell("cpack -G DEB -R " DIALDEX_VERSION "+1 -B '" + newer + "' --config '" + build +
                  "/CPackConfig.cmake' >'" + log + "' 2>&1"),
            0)
      << ReadFile(log);
  ASSERT_EQ(Shell(DpkgInto(root, "-i '" + OnlyDeb(newer) + "'") + " >'" + log + "' 2>&1"), 0) << ReadFile(log);
  EXPECT_EQ(Capture("dpkg-query --root='" + root + "' -W -f='${Version}' dialdex", spool), DIALDEX_VERSION "+1");
  EXPECT_EQ(ReadFile(conf), settings);
  {
    TempDir board{"e2e"};
    fs::copy(root + "/usr/share/dialdex/demo", board.Path(), fs::copy_options::recursive);
    PtySession s(LaunchOptions{root + "/usr/lib/dialdex/telnet-node", {board.Path()}, board.Path(), {}});
    ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
    EXPECT_NE(ReadFile(board.Path() + "/telnet/NODE1.SYS").find("\r\nGUEST\r\n55\r\n60\r\n"), std::string::npos);
  }

  // The sysop's inetd lines: the example's for both address families, the
  // node script behind telnetd on another port (both too), a line of another
  // program and a line of the sysop's own already turned off.
  const std::string inetd = root + "/etc/inetd.conf";
  const std::string example = "\n" + ReadFile(DIALDEX_SOURCE_DIR "/examples/inetd.conf");
  auto exampleLine = [&](const std::string& start) {
    const std::size_t at = example.find("\n" + start) + 1;
    return example.substr(at, example.find('\n', at) + 1 - at);
  };
  const std::string shipped = exampleLine("2323\t"), shippedV6 = exampleLine("#2323\t").substr(1);
  ASSERT_NE(shippedV6.find("\ttcp6\t"), std::string::npos) << example;
  const std::string behindTelnetd = "2424 stream tcp nowait bbs /usr/sbin/telnetd telnetd -h -E /usr/lib/dialdex/telnet-node\n";
  const std::string otherProgram = "telnet\tstream\ttcp\tnowait\troot\t/usr/sbin/telnetd\ttelnetd\n";
  const std::string sysopsOwn = "#2525 stream tcp nowait bbs /usr/lib/dialdex/telnet-node telnet-node\n";
  WriteFile(inetd, "# inetd.conf\n" + shipped + shippedV6 + behindTelnetd + "2424 stream tcp6" + behindTelnetd.substr(15) +
                       otherProgram + sysopsOwn);

  // Removing leaves the changed settings; purging takes them too (below). Every line
  // that runs the node script is off, whatever its port; no other changed.
  ASSERT_EQ(Shell(DpkgInto(root, "-r dialdex") + " >'" + log + "' 2>&1"), 0) << ReadFile(log);
  EXPECT_FALSE(fs::exists(root + "/usr/bin/dialdex"));
  EXPECT_EQ(ReadFile(conf), settings);
  if (Have("update-inetd")) {
    EXPECT_EQ(ReadFile(inetd), "# inetd.conf\n#<off># " + shipped + "#<off># " + shippedV6 + "#<off># " + behindTelnetd + "#<off># 2424 stream tcp6" +
                                   behindTelnetd.substr(15) + otherProgram + sysopsOwn)
        << ReadFile(log);
  }
  // Purging takes what systemd kept of the package's timer and nothing of
  // the sysop's: a board and its list stay, and the sysop is told so.
  const std::string list = root + "/srv/bbs/dialdex/DIALDEX.DAT", timers = root + "/var/lib/systemd/timers/";
  const std::string wants = root + "/etc/systemd/system/timers.target.wants/";
  fs::create_directories(fs::path(list).parent_path());
  fs::create_directories(timers);
  fs::create_directories(wants);
  WriteFile(list, "the sysop's");
  WriteFile(timers + "stamp-dialdex-list.timer", "");
  WriteFile(timers + "stamp-other.timer", "");
  fs::create_symlink("/lib/systemd/system/dialdex-list.timer", wants + "dialdex-list.timer");
  ASSERT_EQ(Shell(DpkgInto(root, "-P dialdex") + " >'" + log + "' 2>&1"), 0) << ReadFile(log);
  EXPECT_FALSE(fs::exists(conf));
  EXPECT_NE(ReadFile(log).find("dialdex: your boards (such as /srv/bbs/dialdex) with their lists and logs, the "
                               "account bbs and /etc/logrotate.d/dialdex stay\n"),
            std::string::npos)
      << ReadFile(log);
  EXPECT_EQ(ReadFile(list), "the sysop's");
  EXPECT_FALSE(fs::exists(timers + "stamp-dialdex-list.timer"));
  EXPECT_FALSE(fs::is_symlink(wants + "dialdex-list.timer"));
  EXPECT_TRUE(fs::exists(timers + "stamp-other.timer"));
}

// The package's scripts and systemd, run here with stand-ins for the
// commands and systemd's mark of running in a folder of the test's: where
// systemd runs, installing reloads systemd and restarts a running timer,
// removing stops the list timer and its service and reloads
// systemd, and purging has deb-systemd-helper forget them; nothing where it
// does not run, and nothing into another root.
TEST(Install, ThePackagesScriptsTouchSystemdOnlyWhereItRuns) {
  TempDir work{"e2e"};
  const std::string bin = work.Path() + "/bin", running = work.Path() + "/running";
  const std::string calls = work.Path() + "/calls", other = work.Path() + "/root", log = work.Path() + "/log";
  fs::create_directories(bin);
  fs::create_directories(other);
  for (const char* tool : {"deb-systemd-invoke", "deb-systemd-helper", "systemctl", "update-inetd"}) {
    // update-inetd only so that this host's inetd.conf is left alone.
    WriteFile(bin + "/" + tool, std::string("#!/bin/sh\n") +
                                    (std::string(tool) == "update-inetd" ? "" : "echo \"${0##*/} $*\" >>\"$CALLS\"\n"));
    fs::permissions(bin + "/" + tool, fs::perms::owner_all);
  }
  for (const std::string script : {"postinst", "prerm", "postrm"}) {
    std::string text = ReadFile(DIALDEX_SOURCE_DIR "/packaging/" + script);
    for (std::size_t at; (at = text.find("/run/systemd/system")) != std::string::npos;)
      text.replace(at, 19, running);
    WriteFile(work.Path() + "/" + script, text);
  }
  // Purging outside a root clears this host's records of the package's
  // timer: not where the package is installed.
  const bool hostHasTimer = fs::is_symlink("/etc/systemd/system/timers.target.wants/dialdex-list.timer") ||
                            fs::exists("/var/lib/systemd/timers/stamp-dialdex-list.timer");
  struct Case {
    const char* script;
    const char* action;
    bool systemd;
    bool intoRoot;
    const char* calls;
  };
  const Case cases[] = {
      {"postinst", "configure", true, false,
       "systemctl --system daemon-reload\ndeb-systemd-invoke try-restart dialdex-list.timer\n"},
      {"postinst", "configure", false, false, ""},
      {"postinst", "configure", true, true, ""},
      {"prerm", "remove", true, false, "deb-systemd-invoke stop dialdex-list.timer dialdex-list.service\n"},
      {"prerm", "remove", false, false, ""},
      {"prerm", "remove", true, true, ""},
      {"prerm", "upgrade", true, false, ""},
      {"postrm", "remove", true, false, "systemctl --system daemon-reload\n"},
      {"postrm", "remove", false, false, ""},
      {"postrm", "remove", true, true, ""},
      {"postrm", "upgrade", true, false, ""},
      {"postrm", "purge", false, false, "deb-systemd-helper purge dialdex-list.timer dialdex-list.service\n"},
      {"postrm", "purge", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.action + (c.systemd ? ", systemd" : "") + (c.intoRoot ? ", root" : ""));
    if (!c.intoRoot && std::string(c.action) == "purge" && hostHasTimer) continue;
    fs::remove(calls);
    fs::remove(running);
    if (c.systemd) fs::create_directory(running);
    const std::string env = c.intoRoot ? "DPKG_ROOT='" + other + "'" : "-u DPKG_ROOT";
    EXPECT_EQ(Shell("cd '" + work.Path() + "' && env " + env + " PATH='" + bin + "':\"$PATH\" CALLS='" + calls +
                    "' sh ./" + c.script + " " + c.action + " >'" + log + "' 2>&1"),
              0)
        << ReadFile(log);
    EXPECT_EQ(fs::exists(calls) ? ReadFile(calls) : "", c.calls);
  }
}

// The value of the first "key = value" (or "Key=value") line of a text.
std::string ValueOf(const std::string& text, const std::string& key) {
  for (const char* sep : {" = ", "="}) {
    const std::size_t at = text.find("\n" + key + sep);
    if (at == std::string::npos) continue;
    const std::size_t from = at + 1 + key.size() + std::string(sep).size();
    return text.substr(from, text.find('\n', from) - from);
  }
  return "<no " + key + ">";
}

// The telnet examples agree with each other and with the node script's
// settings: as many connections as nodes, the board they name writable, and
// the service's sandbox rated well by systemd (when systemd-analyze is here).
TEST(Install, TheTelnetExamplesAgreeAndTheServiceIsSandboxed) {
  const std::string examples = DIALDEX_SOURCE_DIR "/examples/";
  const std::string conf = "\n" + ReadFile(examples + "telnet-node.conf");
  const std::string socket = "\n" + ReadFile(examples + "dialdex.socket");
  const std::string service = "\n" + ReadFile(examples + "dialdex@.service");
  EXPECT_EQ(ValueOf(socket, "MaxConnections"), ValueOf(conf, "nodes"));
  EXPECT_EQ(ValueOf("\n" + ReadFile(DIALDEX_SOURCE_DIR "/demo/dialdex-session.cfg"), "node_count"),
            ValueOf(conf, "nodes"));
  EXPECT_EQ(ValueOf(service, "ReadWritePaths"), ValueOf(conf, "board"));
  // The node script itself on the connection, as inetd's line starts it.
  EXPECT_EQ(ValueOf(service, "ExecStart"), "-/usr/lib/dialdex/telnet-node");
  EXPECT_NE(ReadFile(examples + "inetd.conf").find("\tbbs\t/usr/lib/dialdex/telnet-node\ttelnet-node\n"), std::string::npos);
  if (!Have("systemd-analyze")) GTEST_SKIP() << "systemd-analyze missing: the directives were checked by hand";
  TempDir units{"e2e"};
  fs::copy_file(examples + "dialdex@.service", units.Path() + "/dialdex@1.service");
  const std::string report = Capture("cd '" + units.Path() +
                                         "' && systemd-analyze security --offline=true --no-pager dialdex@1.service",
                                     units.Path() + "/report");
  const std::size_t at = report.find("Overall exposure level for dialdex@1.service: ");
  ASSERT_NE(at, std::string::npos) << report;
  const double exposure = std::stod(report.substr(at + 47));
  EXPECT_LE(exposure, 4.0) << report;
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
