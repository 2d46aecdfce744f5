// prune: which boards count as down for N days, that only --apply removes
// them (with their address and reachability lines, and a sysop log line
// each), and that the list is never left empty.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "list/address_book.h"
#include "listtool/prune.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/run_tool.h"
#include "support/program_settings.h"

namespace dialdex::listtool {
namespace {

using door::testing::Named;
// time_t counts seconds here, so spans in days are multiplied by this.
constexpr std::time_t kDay = 86400;

TEST(Prune, DownForCountsTheCurrentRunOfFailuresOnly) {
  const std::time_t now = 100 * kDay;
  // The second value of an entry is the last answer and the third is when the current run of
  // failures began. DOWN 10 DAYS last answered 20 days ago, yet must not pass a limit of 11, so
  // its age has to come from the third. A run start of 0 means no run: read as a time, it would
  // make UP AGAIN 100 days down.
  const list::ReachabilityBook book = {
      {"DOWN 10 DAYS", {now, now - 20 * kDay, now - 10 * kDay, 4, ""}},
      {"DOWN 9 DAYS", {now, 0, now - 9 * kDay, 2, ""}},
      {"UP AGAIN", {now, now, 0, 0, ""}},
      {"NOT LISTED", {now, 0, now - 50 * kDay, 9, ""}},
  };
  // List and book overlap only in part: NEVER PROBED has no entry in the book, and NOT LISTED,
  // though 50 days down, has no record to prune.
  const std::vector<list::BbsRecord> records = {Named("UP AGAIN"), Named("DOWN 9 DAYS"), Named("DOWN 10 DAYS"),
                                                Named("NEVER PROBED")};
  // The limit is inclusive: a run of exactly 10 days counts for 10.
  EXPECT_EQ(DownFor(records, book, 10, now), std::vector<std::string>{"DOWN 10 DAYS"});
  // The names come back in the order of the records, not in the order the book was written.
  EXPECT_EQ(DownFor(records, book, 9, now), (std::vector<std::string>{"DOWN 9 DAYS", "DOWN 10 DAYS"}));
  EXPECT_TRUE(DownFor(records, book, 11, now).empty());
}

class PruneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("DIALDEX_LOG", (dir / "sysop.log").c_str(), 1);
    // Has to follow setenv, so that the reload can take up the log path.
    dialdex::test_support::ReloadPcSettings();
    // 40 days lies past both limits the tests pass, 30 and 1.
    const std::string old = list::FormatUtc(std::time(nullptr) - 40 * kDay);
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                             door::testing::Bytes({Named("DEAD", "1"), Named("LIVE", "2"), Named("GONE", "3")}));
    // GONE gets no address, so the messages can be checked for a board without one.
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR", "DEAD\ttelnet://dead.example\r\nLIVE\tssh://live.example\r\n");
    // LIVE was last checked 40 days ago too, but has "-" for its run start and 0 failures, so an
    // old check alone must not make it prunable.
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH", "DEAD\t" + old + "\t-\t" + old + "\t7\t\r\nLIVE\t" + old +
                                                               "\t" + old + "\t-\t0\tHi\r\nGONE\t" + old + "\t-\t" +
                                                               old + "\t3\t\r\n");
  }
  void TearDown() override { ::unsetenv("DIALDEX_LOG"); }
  test_support::TempDir dir;
};

TEST_F(PruneRun, ListsWithoutApplyRemovesWithIt) {
  const auto dry = testing::RunTool({"prune", "--down-days", "30", dir.Prefix()});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("DEAD  telnet://dead.example  not answering since "), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("2 entries not answering for 30 days; --apply removes them\n"), std::string::npos) << dry.out;
  EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.DAT"),
            door::testing::Bytes({Named("DEAD", "1"), Named("LIVE", "2"), Named("GONE", "3")}));

  const auto applied = testing::RunTool({"prune", "--down-days", "30", "--apply", dir.Prefix()});
  EXPECT_EQ(applied.code, 0) << applied.err;
  EXPECT_NE(applied.out.find("removed DEAD  telnet://dead.example"), std::string::npos) << applied.out;
  EXPECT_NE(applied.out.find("2 entries removed, not answering for 30 days\n"), std::string::npos) << applied.out;
  EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.DAT"), door::testing::Bytes({Named("LIVE", "2")}));
  EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.ADR"), "LIVE\tssh://live.example\r\n");
  // DEAD's line came first before the run, so a file that now begins with LIVE shows it was taken
  // out.
  EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.RCH").rfind("LIVE\t", 0), 0u);
  const std::string log = door::testing::ReadFile(dir / "sysop.log");
  // The log names the account that ran the tool, looked up here because it differs between
  // machines.
  const std::string by = "by \"" + std::string(::getpwuid(::getuid())->pw_name) + "\": ";
  EXPECT_NE(log.find(": prune removed \"DEAD\" (1) " + by + "address \"telnet://dead.example\", not answering since "),
            std::string::npos)
      << log;
  // Without an address, the line goes straight from the account to the time.
  EXPECT_NE(log.find(": prune removed \"GONE\" (3) " + by + "not answering since "), std::string::npos) << log;
}

TEST_F(PruneRun, TheLastEntryStays) {
  // Leaves out LIVE, so both remaining entries are over the limit and pruning them both would
  // empty the list.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({Named("DEAD", "1"), Named("GONE", "3")}));
  const auto applied = testing::RunTool({"prune", "--down-days", "1", "--apply", dir.Prefix()});
  EXPECT_EQ(applied.code, 0);
  // DEAD and GONE have been down equally long; the one later in the file is kept, and the run
  // still exits with 0.
  EXPECT_NE(applied.out.find("kept GONE  not answering since"), std::string::npos) << applied.out;
  EXPECT_NE(applied.out.find(": the list is never left empty\n"), std::string::npos) << applied.out;
  EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.DAT"), door::testing::Bytes({Named("GONE", "3")}));
}

}  // namespace
}  // namespace dialdex::listtool
