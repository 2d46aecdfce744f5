// The day-by-day probe history: its figures against hand-made runs, its
// bound over a long simulated time, and its file refused when another
// account could have written it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "list/probe_history.h"
#include "support/exit_code.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"

namespace dialdex::list {
namespace {

using door::testing::Named;

constexpr std::time_t kDay = 86400;
constexpr std::int64_t kDay0 = 20000;  // 2024-10-04
// Eight in the morning of day n, counted from kDay0.
std::time_t At(int n) { return static_cast<std::time_t>((kDay0 + n) * kDay + 8 * 3600); }

// One run's result for the single board B. The runs are fed in vector order, so two entries with
// the same day are two runs on that day.
struct DayRun {
  int day;
  bool up;
};

// The numbers in expected go up7, probed7, up30, probed30, daysUpInARow, firstSeen, lastSeen; -1
// in the last two means never up.
struct FiguresCase {
  const char* what;
  std::vector<DayRun> runs;
  int askedOn;
  BoardFigures expected;  // days counted from kDay0 in firstSeen and lastSeen
  const char* line;
};

// Both ends count: Days(11, 29, true) is 19 runs, the 19 days up in a row that the first case
// expects.
std::vector<DayRun> Days(int from, int to, bool up) {
  std::vector<DayRun> runs;
  for (int d = from; d <= to; ++d) runs.push_back({d, up});
  return runs;
}

std::vector<DayRun> Joined(std::vector<std::vector<DayRun>> parts) {
  std::vector<DayRun> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ProbeHistory, FiguresMatchAHandMadeTable) {
  // The windows end on the day asked about, not on the last probe. With probes on days 0 to 4 and
  // the question on day 10, the 7-day window is days 4 to 10 and holds one probe, while the 30-day
  // window holds all five. Asked on day 44, both windows and the line are empty, yet the run of 5
  // days up stays.
  const std::vector<FiguresCase> cases = {
      {"30 days, down on day 10", Joined({Days(0, 9, true), {{10, false}}, Days(11, 29, true)}), 29,
       {7, 7, 29, 30, 19, 0, 29}, "Up 29 of the last 30 days"},
      {"every other day, down today", {{0, true}, {2, true}, {4, true}, {5, false}}, 5,
       {3, 4, 3, 4, 0, 0, 4}, "Up 3 of the last 4 days"},
      {"down then up on one day: one day up", {{0, false}, {0, true}}, 0, {1, 1, 1, 1, 1, 0, 0}, "Up 1 of 1 day"},
      {"up then down on one day: one day up", {{0, true}, {0, false}}, 0, {1, 1, 1, 1, 1, 0, 0}, "Up 1 of 1 day"},
      {"never up", Days(0, 2, false), 2, {0, 3, 0, 3, 0, -1, -1}, "Up 0 of the last 3 days"},
      {"down 10 days, then up 30", Joined({Days(0, 9, false), Days(10, 39, true)}), 39,
       {7, 7, 30, 30, 30, 10, 39}, "Up 30 of the last 30 days"},
      {"asked 6 days after the last probe", Days(0, 4, true), 10, {1, 1, 5, 5, 5, 0, 4}, "Up 5 of the last 5 days"},
      {"asked 40 days after", Days(0, 4, true), 44, {0, 0, 0, 0, 5, 0, 4}, ""},
      {"a day not probed keeps the run", {{0, true}, {1, false}, {2, true}, {5, true}}, 5,
       {3, 4, 3, 4, 2, 0, 5}, "Up 3 of the last 4 days"},
  };
  const std::vector<BbsRecord> records = {Named("B")};
  for (const FiguresCase& c : cases) {
    ProbeHistory h;
    for (const DayRun& r : c.runs) h = AddRun(std::move(h), {{"B", r.up}}, records, At(r.day));
    ASSERT_TRUE(h.contains("B")) << c.what;
    BoardFigures expected = c.expected;
    // The table counts from day 0 and the history from 1970, so both days are moved by kDay0. A -1
    // has to stay -1, or "never up" would turn into a date.
    if (expected.firstSeen >= 0) expected.firstSeen += kDay0;
    if (expected.lastSeen >= 0) expected.lastSeen += kDay0;
    const BoardFigures got = FiguresOf(h.at("B"), At(c.askedOn));
    EXPECT_EQ(got, expected) << c.what << ": up7 " << got.up7 << "/" << got.probed7 << " up30 " << got.up30 << "/"
                             << got.probed30 << " row " << got.daysUpInARow << " first " << got.firstSeen
                             << " last " << got.lastSeen;
    EXPECT_EQ(UptimeLine(got), c.line) << c.what;
  }
  // Rounded to the nearest whole: 29 of 30 is 96.67 and gives 97, 1 of 3 gives 33. With nothing
  // probed there is no share, told by -1.
  EXPECT_EQ(UptimePercent(29, 30), 97);
  EXPECT_EQ(UptimePercent(1, 3), 33);
  EXPECT_EQ(UptimePercent(2, 3), 67);
  EXPECT_EQ(UptimePercent(0, 0), -1);
}

TEST(ProbeHistory, FourHundredDaysKeepNinetyAndTheFirstDaySeen) {
  // 120 boards with the longest names, probed twice a day for 400 days.
  std::vector<BbsRecord> records;
  for (int i = 0; i < 120; ++i) {
    std::string name = "BOARD " + std::to_string(i);
    // The number stands before the padding, so the 120 names still differ at full length.
    name.resize(decltype(BbsRecord::name)::kCapacity, 'X');
    records.push_back(Named(name));
  }
  std::mt19937 random(7);
  ProbeHistory h;
  for (int day = 0; day < 400; ++day) {
    for (int run = 0; run < 2; ++run) {
      std::vector<RunResult> results;
      // Every board is up on day 0, which fixes firstSeen at kDay0 for the check below. Later
      // about one result in three is down, the same ones each time because the seed is fixed.
      for (const BbsRecord& r : records) results.push_back({r.name.Str(), day == 0 || random() % 3 != 0});
      h = AddRun(std::move(h), results, records, At(day) + run * 3600);
    }
    // From day 201 AddRun gets 119 records and must drop the missing board's history, although its
    // marks are recent.
    if (day == 200) records.pop_back();  // a killed board's line goes
  }
  EXPECT_EQ(h.size(), 119u);
  for (const auto& [name, b] : h) {
    EXPECT_EQ(b.marks.size(), static_cast<std::size_t>(kHistoryDays)) << name;
    EXPECT_EQ(b.lastDay, kDay0 + 399);
    EXPECT_EQ(b.firstSeen, kDay0) << name;  // older than the marks, still kept
  }
  const std::string text = HistoryText(h);
  EXPECT_LT(text.size(), kHistoryFileLimit);
  const ProbeHistoryRead back = ParseHistory(text, "DIALDEX.HIS");
  EXPECT_TRUE(back.problems.empty());
  EXPECT_EQ(back.history, h);

  // A board not probed for 90 days has nothing left, and goes; one probed
  // then starts again from that day.
  const ProbeHistory later = AddRun(h, {{records.front().name.Str(), true}}, records, At(399 + kHistoryDays));
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later.begin()->second.marks, "U");
  EXPECT_EQ(later.begin()->second.firstSeen, kDay0);
}

TEST(ProbeHistory, LinesItCannotReadAreNamed) {
  const ProbeHistoryRead read = ParseHistory(
      "A\t-\t2026-12-25\tUUD-\r\n"
      "B\t2026-12-01\t2026-12-25\tUXU\r\n"
      "C\t2026-13-01\t2026-12-25\tU\r\n"
      "D\t-\t2026-12-25\r\n"
      "A\t-\t2026-12-25\tU\r\n"
      "E\t-\t2026-12-25\t" + std::string(91, 'U') + "\r\n",
      "DIALDEX.HIS");
  // The first line for a name wins: the second A is reported and does not replace UUD-.
  EXPECT_EQ(read.history.size(), 1u);
  EXPECT_EQ(read.history.at("A").marks, "UUD-");
  // The fifth problem is E's line, with 91 marks where 90 is the most.
  ASSERT_EQ(read.problems.size(), 5u);
  EXPECT_EQ(read.problems[0], "DIALDEX.HIS line 2: marks that are not 1 to 90 of U, D and -");
  EXPECT_EQ(read.problems[1], "DIALDEX.HIS line 3: a first day that is not YYYY-MM-DD or -");
  EXPECT_EQ(read.problems[2], "DIALDEX.HIS line 4: not four fields");
  EXPECT_EQ(read.problems[3], "DIALDEX.HIS line 5: no name, or a second line for it");
}

TEST(ProbeHistory, AFileOfAnotherAccountIsRefusedAndLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another account";
  test_support::TempDir dir;
  // Root makes the list file here, so the history file's new account is neither root nor the
  // list's owner until the last step.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({Named("A")}));
  const std::string file = dir.Prefix() + "DIALDEX.HIS";
  const std::string planted = "A\t-\t2026-12-25\tUUUU\r\n";
  door::testing::WriteFile(file, planted);
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  EXPECT_EQ(test_support::ExitCodeOf([&] { (void)LoadHistory(dir.Prefix()); }), 5);
  EXPECT_EQ(test_support::ExitCodeOf([&] { SaveRunInHistory(dir.Prefix(), {{"A", true}}, {Named("A")}, At(0)); }), 5);
  EXPECT_EQ(door::testing::ReadFile(file), planted);
  // The list's own account may keep it (the board's, when root runs the tools).
  ASSERT_EQ(::chown((dir.Prefix() + "DIALDEX.DAT").c_str(), 65534, 65534), 0);
  EXPECT_EQ(LoadHistory(dir.Prefix()).history.at("A").marks, "UUUU");
}

}  // namespace
}  // namespace dialdex::list
