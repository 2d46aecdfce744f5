// dialdex-list refresh as the package ships it: the timer's units pass
// systemd's own checks with a sandbox no weaker than the telnet node's, the
// cron line run by hand as the board's account writes the page, the feed and
// the SyncTERM list and one log line, and a run that cannot write says so in
// one line, leaves the files as they were and ends non-zero.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/harness/multinode_support.h"
#include "support/temp_dir.h"
#include "support/tool_for_any_account.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

const std::string& kTool = test_support::ToolForAnyAccount(DIALDEX_BIN_DIR "/dialdex-list");
const std::string kPackaging = DIALDEX_SOURCE_DIR "/packaging/";
constexpr uid_t kBoardAccount = 65534;  // nobody: the board's account when the tests run as root

// Every `from` in text replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

bool Have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct ShellRun {
  int code = -1;
  std::string out, err;
};

// sh -c COMMAND, as the board's account when run as root.
ShellRun Shell(const std::string& command, const std::string& scratch) {
  const std::string quoted = Replaced(command, "'", "'\\''");
  std::string line = "sh -c '" + quoted + "' >'" + scratch + "/out' 2>'" + scratch + "/err'";
  // From / : the build tree, ctest's directory, may be one only its owner can enter.
  if (geteuid() == 0)
    line = "cd / && setpriv --reuid=" + std::to_string(kBoardAccount) + " --regid=" + std::to_string(kBoardAccount) +
           " --clear-groups " + line;
  ShellRun r;
  const int status = std::system(line.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(scratch + "/out");
  r.err = ReadFile(scratch + "/err");
  return r;
}

// A board of three entries, two with an address, and its settings, owned by
// the board's account.
class RefreshCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() == 0 && !Have("setpriv")) GTEST_SKIP() << "setpriv missing: cannot run as the board's account";
    fs::create_directories(board_ + "/www");
    WriteFile(board_ + "/DIALDEX.DAT",
              ListBytes({MakeBoard("ALPHA", "555-0001"), MakeBoard("BETA", "555-0002"), MakeBoard("GAMMA", "")}));
    WriteFile(board_ + "/DIALDEX.ADR", "ALPHA\ttelnet://127.0.0.1:1\r\nGAMMA\tssh://127.0.0.1:2\r\n");
    WriteFile(board_ + "/dialdex-session.cfg", "board_name = THE TEST BOARD\n");
    Settings("exports = html json syncterm\n");
    for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) Own(entry.path());
    Own(dir_.Path());
    fs::permissions(dir_.Path(), fs::perms(0755));
  }
  void Own(const fs::path& path) {
    if (geteuid() != 0) return;
    ASSERT_EQ(::lchown(path.c_str(), kBoardAccount, kBoardAccount), 0) << path;
  }
  void Settings(const std::string& more) {
    WriteFile(settings_, "# the test board\nboard = " + board_ + "\nexport_dir = " + board_ +
                             "/www\njobs = 4\ntimeout = 1\nallow_private = yes\n" + more);
  }
  // The cron line of the package, with the built tool and these settings.
  std::string CronCommand() const {
    std::istringstream in(ReadFile(kPackaging + "dialdex-list.cron"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string skip;
      for (int i = 0; i < 6; ++i) fields >> skip;  // five times and the account
      std::string command;
      std::getline(fields, command);
      command = Replaced(command, "/usr/bin/dialdex-list", kTool);
      return Replaced(command, "/etc/dialdex/dialdex-list.conf", settings_);
    }
    return "false";
  }
  ShellRun RefreshRun(const std::string& prelude = "") {
    return Shell(prelude + "'" + kTool + "' refresh --settings '" + settings_ + "'", scratch_.Path());
  }
  std::string LogLines(const std::string& what) const {
    std::istringstream in(ReadFile(board_ + "/DIALDEX.LOG"));
    std::string lines;
    for (std::string line; std::getline(in, line);)
      if (line.find(what) != std::string::npos) lines += line + "\n";
    return lines;
  }

  TempDir dir_{"refresh"};
  TempDir scratch_{"refresh-out"};
  const std::string board_ = dir_ / "board";
  const std::string settings_ = dir_ / "dialdex-list.conf";
};

TEST_F(RefreshCommand, TheCronLineWritesThePageTheFeedAndTheSynctermListAndOneLogLine) {
  const std::string command = CronCommand();
  ASSERT_NE(command.find(kTool + " refresh --settings " + settings_), std::string::npos) << command;
  const ShellRun run = Shell(command, scratch_.Path());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "") << "cron mails only errors";
  EXPECT_EQ(run.err, "");
  const std::string page = ReadFile(board_ + "/www/bbslist.html");
  EXPECT_NE(page.find("<h1>THE TEST BOARD BBS</h1>"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"telnet://127.0.0.1:1\""), std::string::npos);
  EXPECT_NE(ReadFile(board_ + "/www/bbslist.json").find("\"status\": "), std::string::npos);
  const std::string lst = ReadFile(board_ + "/www/bbslist.lst");
  EXPECT_NE(lst.find("[ALPHA]\r\n"), std::string::npos) << lst;
  EXPECT_EQ(lst.find("Modem"), std::string::npos) << "internet only unless told";
  const std::string lines = LogLines(" dialdex-list: refresh: ");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << ReadFile(board_ + "/DIALDEX.LOG");
  EXPECT_NE(lines.find("2 boards probed: "), std::string::npos) << lines;
  EXPECT_NE(lines.find("; wrote bbslist.html bbslist.json bbslist.lst in " + board_ + "/www"), std::string::npos)
      << lines;
  EXPECT_TRUE(fs::exists(board_ + "/DIALDEX.HIS"));
  // What the account wrote, it owns, and a web server may read.
  struct stat st {};
  ASSERT_EQ(::stat((board_ + "/www/bbslist.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid() == 0 ? kBoardAccount : geteuid());
}

TEST_F(RefreshCommand, PruneRunsOnlyWhenTheSettingsAskAndLogsEachRemoval) {
  // BETA has no address: never probed, never pruned. ALPHA has been down
  // for 40 days.
  WriteFile(board_ + "/DIALDEX.RCH", "ALPHA\t2026-01-01T00:00:00Z\t-\t2000-01-01T00:00:00Z\t40\t\r\n");
  Own(board_ + "/DIALDEX.RCH");
  ASSERT_EQ(RefreshRun().code, 0);
  EXPECT_NE(ReadFile(board_ + "/DIALDEX.DAT").find("ALPHA"), std::string::npos) << "pruned without the setting";
  Settings("exports =\nprune_down_days = 30\n");
  const ShellRun run = RefreshRun();
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadFile(board_ + "/DIALDEX.DAT").find("ALPHA"), std::string::npos);
  EXPECT_NE(LogLines(" dialdex-list: prune removed \"ALPHA\" (555-0001) by "), "") << ReadFile(board_ + "/DIALDEX.LOG");
  EXPECT_NE(LogLines("1 entry removed, not answering for 30 days"), "") << ReadFile(board_ + "/DIALDEX.LOG");
}

TEST_F(RefreshCommand, ARunThatCannotWriteSaysSoLeavesTheFilesWholeAndFails) {
  ASSERT_EQ(RefreshRun().code, 0);
  const std::string page = ReadFile(board_ + "/www/bbslist.html");
  const std::string feed = ReadFile(board_ + "/www/bbslist.json");
  const std::string history = ReadFile(board_ + "/DIALDEX.HIS");

  // The exports' directory is not the account's to write.
  if (geteuid() == 0) {
    ASSERT_EQ(::chown((board_ + "/www").c_str(), 0, 0), 0);
  }
  fs::permissions(board_ + "/www", fs::perms(0555));
  ShellRun run = RefreshRun();
  EXPECT_EQ(run.code, 5) << run.err;
  EXPECT_NE(run.err.find("write " + board_ + "/www/: access denied"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(ReadFile(board_ + "/DIALDEX.HIS"), history) << "probed although it could not publish";
  fs::permissions(board_ + "/www", fs::perms(0755));
  Own(board_ + "/www");

  // A history another account left: refused before anything changes.
  if (geteuid() == 0) {
    ASSERT_EQ(::chown((board_ + "/DIALDEX.HIS").c_str(), 12345, 12345), 0);
    run = RefreshRun();
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("DIALDEX.HIS: access denied (owned by another account (uid 12345))"), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(board_ + "/DIALDEX.HIS"), history);
    Own(board_ + "/DIALDEX.HIS");
  }

  // The disk full in the middle: files may grow to 1 KiB, the page is more.
  ASSERT_GT(page.size(), 1024u);
  run = RefreshRun("trap '' XFSZ; ulimit -f 2; exec ");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("write " + board_ + "/www/bbslist"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(ReadFile(board_ + "/www/bbslist.html"), page);
  EXPECT_EQ(ReadFile(board_ + "/www/bbslist.json"), feed);
  for (const auto& entry : fs::directory_iterator(board_ + "/www"))
    EXPECT_EQ(entry.path().extension() != ".tmp", true) << "left behind: " << entry.path();
}

// A board that follows another's list takes its changes in the same run,
// before the probe and the exports, and the log line says so.
TEST_F(RefreshCommand, TheBoardsSourcesAreUpdatedFirst) {
  const std::string feed = dir_ / "peer.json";
  WriteFile(feed, R"([{"name": "PEER BOARD", "phone": "555-0100", "sysop": "PAT"}])");
  Own(feed);
  WriteFile(board_ + "/dialdex-session.cfg", "board_name = THE TEST BOARD\nsource = peer " + feed + " json\n");
  Own(board_ + "/dialdex-session.cfg");
  const ShellRun run = RefreshRun();
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(ReadFile(board_ + "/www/bbslist.json").find("PEER BOARD"), std::string::npos);
  const std::string lines = LogLines(" dialdex-list: refresh: ");
  EXPECT_NE(lines.find("refresh: sources: "), std::string::npos) << lines;
  EXPECT_NE(lines.find("2 boards probed: "), std::string::npos) << lines;
}

TEST_F(RefreshCommand, BadSettingsAreNamedByLine) {
  Settings("exports = html pdf\n");
  const ShellRun run = RefreshRun();
  EXPECT_EQ(run.code, 78);
  EXPECT_NE(run.err.find(settings_ + " line 7: exports: unknown format 'pdf'"), std::string::npos) << run.err;
}

// systemd's own checks of the units, the service's sandbox rated no worse
// than the telnet node's.
TEST(RefreshUnits, PassSystemdsChecksAndAreSandboxedAsTheTelnetNode) {
  if (!Have("systemd-analyze")) GTEST_SKIP() << "systemd-analyze missing";
  TempDir units{"units"};
  // verify wants the program it starts to be there: the built one.
  std::string service = ReadFile(kPackaging + "dialdex-list.service");
  service = Replaced(service, "/usr/bin/dialdex-list", kTool);
  WriteFile(units.Path() + "/dialdex-list.service", service);
  fs::copy_file(kPackaging + "dialdex-list.timer", units.Path() + "/dialdex-list.timer");
  fs::copy_file(DIALDEX_SOURCE_DIR "/examples/dialdex@.service", units.Path() + "/dialdex@1.service");
  const std::string log = units.Path() + "/log";
  const std::string cd = "cd '" + units.Path() + "' && ";
  EXPECT_EQ(std::system((cd + "systemd-analyze verify --man=no ./dialdex-list.service ./dialdex-list.timer >'" + log +
                         "' 2>&1")
                            .c_str()),
            0)
      << ReadFile(log);
  auto exposure = [&](const std::string& unit) {
    (void)!std::system((cd + "systemd-analyze security --offline=true --no-pager " + unit + " >'" + log + "' 2>&1").c_str());
    const std::string report = ReadFile(log);
    const std::string head = "Overall exposure level for " + unit + ": ";
    const std::size_t at = report.find(head);
    return at == std::string::npos ? 99.0 : std::stod(report.substr(at + head.size()));
  };
  const double telnet = exposure("dialdex@1.service");
  const double list = exposure("dialdex-list.service");
  EXPECT_LE(list, telnet) << ReadFile(log);
  EXPECT_LT(list, 4.0);
  // Off until the sysop enables it: nothing pulls the service in but the timer.
  EXPECT_EQ(ReadFile(kPackaging + "dialdex-list.service").find("[Install]"), std::string::npos);
  EXPECT_NE(ReadFile(kPackaging + "dialdex-list.timer").find("WantedBy=timers.target"), std::string::npos);
}

}  // namespace
}  // namespace dialdex::e2e
