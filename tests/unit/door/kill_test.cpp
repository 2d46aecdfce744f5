/*
 * Deletes entries with KillEntry and with the command around it, then compares the list file with
 * the list in memory. Display stands for the page the caller sees, and the entry numbers count in
 * that sorted list, not in the file. A test plays another node by rewriting the file after
 * Display, so the kill has to find its record again in changed contents.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "door/entry_commands.h"
#include "door/kill_entry.h"
#include "tests/unit/door/door_fixture.h"

namespace dialdex::door {
namespace {

class KillTest : public testing::DoorFixture {
 protected:
  // The list as the page display leaves it: loaded and sorted.
  void Display(int page = 1) {
    list::Load(list, ctx.dataDir);
    list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
    ctx.page.count = list::PagesFor(list.Count());
    ctx.page.current = page;
  }
  // Keeps the order given, which matters because the comparisons with the file include the order.
  std::vector<list::BbsRecord> Records(std::initializer_list<int> numbers) {
    std::vector<list::BbsRecord> v;
    for (int i : numbers) v.push_back(MakeRecord(i));
    return v;
  }
};

TEST_F(KillTest, TheCurrentPageStepsBackWhenTheLastPageEmpties) {
  // The page steps back when the remaining count is a multiple of ten and the page is not the
  // first. From 21 entries 20 remain, so page 3 becomes 2 whichever entry goes; from 12 remain 11
  // and page 2 stays; from 11 remain 10, but page 1 has none before it.
  struct Case {
    int entries, page, kill, newPage;
  } cases[] = {
      {21, 3, 21, 2},
      {21, 3, 1, 2},
      {31, 2, 5, 1},  // page 2 still exists, but the count is a multiple of ten
      {11, 1, 11, 1},
      {12, 2, 12, 2},
      {2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    WriteList(c.entries);
    Display(c.page);
    EXPECT_TRUE(KillEntry(list, ctx.page, ctx.dataDir, c.kill));
    EXPECT_EQ(list.Count(), c.entries - 1);
    EXPECT_EQ(ctx.page.current, c.newPage) << c.entries << " entries, page " << c.page;
    EXPECT_EQ(ReadRecords().size(), static_cast<std::size_t>(c.entries - 1));
  }
}

TEST_F(KillTest, TheFileAfterwardsHoldsTheRestInTheDisplayedOrder) {
  struct Case {
    int kill;
    std::vector<list::BbsRecord> after;
  } cases[] = {
      {1, Records({2, 3, 4, 5})},
      {5, Records({1, 2, 3, 4})},
      {3, Records({1, 2, 4, 5})},
  };
  for (const Case& c : cases) {
    // The file is unsorted on purpose. Kill 1 must remove record 1, which is second in the file,
    // and what is written back is in sorted order.
    WriteRecords(Records({3, 1, 5, 2, 4}));
    Display();
    EXPECT_TRUE(KillEntry(list, ctx.page, ctx.dataDir, c.kill));
    EXPECT_EQ(ReadRecords(), c.after) << "kill " << c.kill;
    // Fatal, because the comparison below reads four entries from the list without checking its
    // length.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_TRUE(std::equal(c.after.begin(), c.after.end(), list.entries.begin()));
  }
}

TEST_F(KillTest, OtherNodesChangesAreKept) {
  WriteList(3);
  Display();

  // Another node changed entry 2: nothing is killed, the file stays theirs.
  list::BbsRecord changed = MakeRecord(2);
  changed.comment1.Assign("CHANGED ELSEWHERE");
  WriteRecords({MakeRecord(1), changed, MakeRecord(3)});
  // Entry 2 in memory no longer equals any record in the file, so the kill is refused instead of
  // discarding the other node's change.
  EXPECT_FALSE(KillEntry(list, ctx.page, ctx.dataDir, 2));
  EXPECT_EQ(ReadRecords(), (std::vector<list::BbsRecord>{MakeRecord(1), changed, MakeRecord(3)}));

  // Another node added one: it stays, and the rest comes out sorted.
  Display();
  // Record 1 is now second in the file, so it has to be found by its contents. Record 9 then moves
  // from the front to its sorted place at the end.
  WriteRecords({MakeRecord(9), MakeRecord(1), changed, MakeRecord(3)});
  EXPECT_TRUE(KillEntry(list, ctx.page, ctx.dataDir, 1));
  EXPECT_EQ(ReadRecords(), (std::vector<list::BbsRecord>{changed, MakeRecord(3), MakeRecord(9)}));
}

class KillCommandTest : public KillTest {};

TEST_F(KillCommandTest, TheOnlyEntryIsNeverOffered) {
  WriteList(1);
  Display();
  const std::string before = ReadListBytes();
  // This key is for the message; without it the command would halt instead of returning.
  Type(" ");
  RunKillCommand(ctx);
  EXPECT_EQ(ColumnOf(23, "You may only EDIT this record.  Press Any Key.."), 1) << Dump();
  EXPECT_EQ(ReadListBytes(), before);
}

TEST_F(KillCommandTest, APermittedCallerKillsAfterYes) {
  WriteRecords(Records({3, 1, 2}));
  Display();
  host.Caller().callerName = "SYSOP 002";

  Type("2\rN");
  RunKillCommand(ctx);
  // The unsorted order shows that a No does not even rewrite the file, while the Yes below leaves
  // it sorted.
  EXPECT_EQ(ReadRecords(), Records({3, 1, 2})) << "No changes nothing";

  Type("2\rY");
  RunKillCommand(ctx);
  EXPECT_EQ(ReadRecords(), Records({1, 3}));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(KillCommandTest, AnEntryChangedElsewhereIsNotKilled) {
  WriteList(3);
  Display();
  host.Caller().sufficientAccess = true;
  // The list in memory still has three entries, so 3 is accepted as a number and the loss is
  // noticed only after the Yes.
  WriteList(2);  // another node killed entry 3 meanwhile
  const std::string before = ReadListBytes();
  Type("3\rY");
  ASSERT_EQ(ExitCodeOf([&] { RunKillCommand(ctx); }), 1);
  EXPECT_EQ(ColumnOf(23, "Another caller changed that entry.  Nothing was killed.  Press Any Key.."), 1) << Dump();
  EXPECT_EQ(ReadListBytes(), before);
}

TEST_F(KillCommandTest, ARefusedKillSaysSo) {
  WriteList(3);
  Display();
  host.Caller().callerName = "NOBODY";
  const std::string before = ReadListBytes();
  Type("2\r");
  ASSERT_EQ(ExitCodeOf([&] { RunKillCommand(ctx); }), 1);
  EXPECT_EQ(ColumnOf(23, "You are not permitted to KILL this entry.  Press Any Key.."), 1) << Dump();
  // ColumnOf gives 0 for a text that is not there: the refusal comes in place of the question.
  EXPECT_EQ(ColumnOf(23, "Are you sure?"), 0);
  EXPECT_EQ(ReadListBytes(), before);
}

}  // namespace
}  // namespace dialdex::door
