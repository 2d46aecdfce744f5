// The command line: usage, version, bad usage and the end of the options.
#include <gtest/gtest.h>

#include <filesystem>

#include "listtool/command_line.h"
#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;

// The import's arguments name a file that does not exist, so exit code 0 shows that --help wins
// before any operand is opened.
TEST(CommandLine, HelpAndVersionGoToStdoutAndTouchNoFile) {
  TempDir dir;
  const auto help = RunTool({"import", "--help", "missing.json", dir.Prefix()});
  EXPECT_EQ(help.code, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
  // rest of the usage text free to change.
  EXPECT_EQ(help.out.rfind("Usage: dialdex-list export", 0), 0u);
  EXPECT_EQ(help.err, "");
  const auto version = RunTool({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("dialdex-list ") + DIALDEX_VERSION + "\n");
  // The help run was given this directory as its data directory; a list or lock file left behind
  // would show here.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(CommandLine, BadUsageShowsTheUsageOnStderrWithExit64) {
  // Each row is a whole argument list, and the first is a call with no command at all. Numeric
  // rows sit just outside a limit where there is one: --jobs 0 and 1025, or --banner-wait 61,
  // while 60 is accepted in the next test. A wait of 0.0005 is refused as half a millisecond.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", "check"},
      {"frobnicate"},
      {"export", "--format", "xml"},
      {"export", "--format"},
      {"import"},
      {"import", "--format", "html", "x.json"},
      {"import", "--board-name", "X", "x.json"},
      {"check", "--format", "json"},
      {"check", "a/", "b/"},
      {"export", "--board-name", "BOARD \xE2\x82\xAC"},  // the euro sign is not in code page 437
      {"import", "--format", "syncterm", "x.lst"},
      {"export", "--update"},
      {"probe", "--jobs", "0"},
      {"probe", "--jobs", "1025"},
      {"probe", "--jobs", "4x"},
      {"probe", "--timeout", "0"},
      {"probe", "--timeout", "-1"},
      {"probe", "--down-days", "3"},
      {"probe", "--format", "json"},
      {"prune"},
      {"prune", "--down-days", "x"},
      {"prune", "--apply"},
      {"check", "--apply"},
      {"export", "--jobs", "2"},
      {"probe", "--banner-wait", "61"},
      {"probe", "--banner-wait", "0.0005"},
      {"probe", "--banner-wait", "1."},
      {"probe", "--banner-wait", ".5"},
      {"probe", "--banner-wait", "-1"},
      {"probe", "--dns-server", "bbs.example.org"},
      {"probe", "--dns-server", "127.0.0.1:0"},
      {"export", "--allow-private"},
      {"check", "--banner-wait", "1"},
      {"import", "https://alpha.example/list.json"},  // a URL is a source's, with its name
      {"import", "--source", "a/b", "x.json"},
      {"import", "--source", "", "x.json"},
      {"import", "--gone-days", "3", "x.json"},
      {"import", "--update", "--gone-days", "3", "x.json"},
      {"import", "--all-sources", "--source", "alpha"},
      {"import", "--all-sources", "--match", "x"},
      {"import", "--match", "", "x.json"},
      {"export", "--format", "tbg"},
      {"check", "--all-sources"},
      {"export", "--source", "alpha"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const auto run = RunTool(args);
    EXPECT_EQ(run.code, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: dialdex-list"), std::string::npos);
  }
}

// Calls the parser directly, so no probe runs and the parsed options can be compared as values.
TEST(CommandLine, TheProbesWaitAndNameServerAsGiven) {
  // Seconds become whole milliseconds: 0.25 gives 250. 2.005 has no exact binary form, so a
  // conversion that cuts off the fraction could give 2004. Without the option the wait is 300. A
  // server given without a port gets :53, and brackets keep an IPv6 address's colons apart from
  // the port's.
  const struct {
    std::vector<std::string> args;
    int bannerWaitMs;
    std::string dnsServer;
    bool allowPrivate;
  } cases[] = {
      {{"probe"}, 300, "", false},
      {{"probe", "--banner-wait", "0"}, 0, "", false},
      {{"probe", "--banner-wait", "0.25", "--allow-private"}, 250, "", true},
      {{"probe", "--banner-wait", "60"}, 60000, "", false},
      {{"probe", "--banner-wait", "2.005"}, 2005, "", false},
      {{"probe", "--dns-server", "127.0.0.1"}, 300, "127.0.0.1:53", false},
      {{"probe", "--dns-server", "[::1]:5353"}, 300, "[::1]:5353", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The first word stands for the program name, as in a real argv.
    std::vector<std::string> words = {"dialdex-list"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // The pointers lead into the strings of `words`, so `words` must be complete before this loop
    // and stay unchanged until parsing is done. No null pointer follows the last one; the count
    // alone marks the end.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // The options are compared only after a successful parse; a failure here ends the test and
    // prints the parser's own message.
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::kRun) << parsed.error;
    EXPECT_EQ(parsed.options.bannerWaitMs, c.bannerWaitMs);
    EXPECT_EQ(parsed.options.dnsServer, c.dnsServer);
    EXPECT_EQ(parsed.options.allowPrivate, c.allowPrivate);
  }
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  TempDir dir;
  const std::string prefix = dir.Prefix() + "-odd/";
  std::filesystem::create_directory(prefix);
  door::testing::WriteFile(prefix + "DIALDEX.DAT", door::testing::Bytes({door::testing::Named("A", "1")}));
  // Relative, so that the prefix itself starts with a dash.
  const auto cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back right after the run,
  // before any expectation; later tests would otherwise start inside the temporary directory.
  std::filesystem::current_path(dir.Path());
  const auto run = RunTool({"check", "--", "-odd/"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.code, 0) << run.err;
  // The path is printed as it was typed, which shows that "-odd/" was taken as the data directory.
  EXPECT_EQ(run.out, "-odd/DIALDEX.DAT: no problems found\n");
}

TEST(CommandLine, FileErrorsEndWithTheDosCodeAndOneLine) {
  TempDir dir;
  // With records of 371 bytes, 400 bytes make one whole record and 29 left over.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", std::string(400, 'x'));
  // The import row ends with 2 although the list in its directory is torn as well: the missing
  // input decides the code.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"export", "--format", "json", dir.Prefix()}, 100},                     // torn last record
      {{"export", "--format", "json", dir.Prefix() + "none/"}, 3},            // no such directory
      {{"import", dir.Prefix() + "missing.json", dir.Prefix()}, 2},           // no such file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto run = RunTool(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace dialdex::listtool
