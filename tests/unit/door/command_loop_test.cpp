#include "door/command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "door/page_view.h"
#include "door/prompt_number.h"
#include "door_fixture.h"
#include "toolkit/colour_roles.h"

namespace dialdex::door {
namespace {

class CommandLoopTest : public testing::DoorFixture {
 protected:
  // The first page as start-up leaves it, then `page` shown.
  void ShowList(int entries, int page = 1) {
    WriteList(entries);
    ResetList();
    ctx.page.current = page;
    crt.ClrScr();
    ShowFreshPage(ctx);
  }
  // A mark no redraw leaves standing (ShowPage's callers clear first).
  void Mark() { crt.PokeCell(80, 2, '#', 0x07); }
  bool Marked() const { return Ch(80, 2) == '#'; }

  CommandLoop loop{ctx};
};

TEST_F(CommandLoopTest, BarsAreBuiltAsTheDoorShowsThem) {
  ShowList(1);
  // The bar waits for a key that never comes: the caller has hung up.
  EXPECT_EQ(ExitCodeOf([&] { loop.Run(); }), 1);
  EXPECT_EQ(RowTrimmed(23), "Command:  Next  Prev  Goto  Zoom  Add  Edit  Kill  Find  List  Help  Quit");
  EXPECT_EQ(RowTrimmed(24), "View next page");
  EXPECT_EQ(Attr(10, 23), dialdex::toolkit::kBarChosen.Attribute());  // Next highlighted, white on blue
  EXPECT_EQ(Fg(17, 23), 10);  // hot letter of Prev
  EXPECT_EQ(Fg(18, 23), 15);

  // Find brings up the search bar in the main bar's place.
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kFind); }), 1);
  EXPECT_EQ(RowTrimmed(23), "Search Key:  Name  Phone") << Dump();
  EXPECT_EQ(RowTrimmed(24), "Search by partial NAME");
  EXPECT_EQ(Attr(14, 23), dialdex::toolkit::kBarChosen.Attribute());  // Name highlighted, white on blue
  EXPECT_EQ(Fg(20, 23), 10);      // hot letter of Phone
}

TEST_F(CommandLoopTest, NextAndPrevStopAtTheEndsWithoutRedrawing) {
  ShowList(25, 1);
  Mark();
  loop.Carry(Command::kPrev);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(ctx.page.current, 1);

  loop.Carry(Command::kNext);
  EXPECT_FALSE(Marked());
  EXPECT_EQ(ctx.page.current, 2);
  EXPECT_EQ(Row(8, 4, 5), "11");
  loop.Carry(Command::kNext);
  EXPECT_EQ(ctx.page.current, 3);
  EXPECT_EQ(RowTrimmed(14), " Page: 3 of 3");

  Mark();
  loop.Carry(Command::kNext);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(ctx.page.current, 3);

  loop.Carry(Command::kPrev);
  EXPECT_FALSE(Marked());
  EXPECT_EQ(ctx.page.current, 2);
  EXPECT_EQ(RowTrimmed(19), " Page: 2 of 3");
}

TEST_F(CommandLoopTest, NextOnAPagePastTheEndRedrawsWithoutMoving) {
  // The file shrank to 15 entries while page 3 was shown.
  ShowList(25, 3);
  WriteList(15);
  ctx.page.count = 2;
  loop.Carry(Command::kNext);
  EXPECT_EQ(ctx.page.current, 3);
  EXPECT_EQ(RowTrimmed(9), " Page: 3 of 2");
}

TEST_F(CommandLoopTest, GotoAsksUntilInRangeAndZeroGivesUp) {
  ShowList(25, 1);
  Type("999\r2\r");
  loop.Carry(Command::kGoto);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(ctx.page.current, 2);
  EXPECT_EQ(RowTrimmed(19), " Page: 2 of 3");
  EXPECT_TRUE(RowBlank(23));  // the prompt is cleared after the redraw

  Mark();
  Type("0\r");
  loop.Carry(Command::kGoto);
  EXPECT_EQ(ctx.page.current, 2);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(Row(23, 1, 34), "Goto which page? [1-3], 0 to Quit:");

  Type("\r");  // an empty field is giving up too
  loop.Carry(Command::kGoto);
  EXPECT_EQ(ctx.page.current, 2);
  EXPECT_TRUE(Marked());
}

TEST_F(CommandLoopTest, PromptNumberDrawsItsFieldAfterTheLead) {
  ShowList(1);
  crt.GotoXY(1, 23);
  crt.Write("stale text that the prompt must clear away entirely........");
  Type("12\r");
  // Out of range, so it asks again; the script then runs out.
  EXPECT_EQ(ExitCodeOf([&] { PromptNumber(crt, "Zoom-in on which entry? [1-", 7); }), 1);
  EXPECT_EQ(RowTrimmed(23), "Zoom-in on which entry? [1-7], 0 to Quit:");
  // The lead ends in column 41; the field of three digits (with a blank on
  // each side) starts one column right of the cursor.
  const int field = 43;
  EXPECT_EQ(Bg(field - 1, 23), 0);
  for (int col = field; col < field + 5; ++col) EXPECT_EQ(Bg(col, 23), 1) << col;
  EXPECT_EQ(Bg(field + 5, 23), 0);
}

TEST_F(CommandLoopTest, ZoomShowsTheEntryThenRedrawsThePage) {
  ShowList(12, 2);
  Type("12\r");
  // The zoom view waits for its key when the script runs out.
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kZoom); }), 1);
  EXPECT_EQ(Row(3, 24, 56), "Zoom Mode (Display Entire Record)");
  EXPECT_EQ(Row(8, 4, 5), "12");
  EXPECT_EQ(Row(8, 10, 18), "BOARD 012");

  Type("12\rx");
  loop.Carry(Command::kZoom);
  EXPECT_EQ(RowTrimmed(11), " Page: 2 of 2");
  EXPECT_TRUE(keys.Empty());
}

TEST_F(CommandLoopTest, AddRefusesAFullListOverTheTitle) {
  ShowList(120, 1);
  const std::string before = ReadListBytes();
  Type("x");
  loop.Carry(Command::kAdd);
  EXPECT_EQ(RowTrimmed(1), "Maximum Number of Entries has been reached.  Press Any Key..");
  EXPECT_EQ(Fg(1, 1), 15);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(ReadListBytes(), before);
  EXPECT_EQ(list.Count(), 120);
}

TEST_F(CommandLoopTest, QuitAnsweredNoRedrawsThenYesEndsOnAClearedScreen) {
  ShowList(3);
  Mark();
  Type("qn");  // Quit, No
  Type("qy");  // Quit, Yes
  loop.Run();
  EXPECT_TRUE(loop.QuitConfirmed());
  EXPECT_TRUE(keys.Empty());
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowBlank(row)) << row;
  EXPECT_EQ(crt.WindowTop(), 1);
  EXPECT_EQ(crt.WindowBottom(), 25);
  EXPECT_EQ(crt.TextAttr(), 0x0F);
  EXPECT_EQ(crt.CursorColumn(), 1);
  EXPECT_EQ(crt.CursorRow(), 1);
}

TEST_F(CommandLoopTest, QuitAnsweredNoDrawsThePageOverTheOldOne) {
  ShowList(3);
  Mark();
  Type("n");
  loop.Carry(Command::kQuit);
  EXPECT_FALSE(loop.QuitConfirmed());
  EXPECT_TRUE(Marked());  // no clearing before the redraw
  EXPECT_EQ(RowTrimmed(12), " Page: 1 of 1");
  EXPECT_EQ(Row(23, 1, 31), "Are you sure you want to quit? ");
}

TEST_F(CommandLoopTest, EmptyListGivesUpOrRefusesAtOnce) {
  WriteListBytes("");
  ResetList();
  ShowFreshPage(ctx);
  ASSERT_EQ(list.Count(), 0);
  // No entry number to ask for: neither command reads a key (an empty script would
  // end the test with a hang-up).
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kZoom); }), -1);
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kEdit); }), -1);
  Type("x");
  loop.Carry(Command::kKill);
  EXPECT_EQ(RowTrimmed(23), "You may only EDIT this record.  Press Any Key..");
  Type("x");
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kNext); }), -1);
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kPrev); }), -1);
  EXPECT_EQ(ctx.page.current, 1);
}

TEST_F(CommandLoopTest, StatusLineIsRefreshedAfterEveryCommandButPaging) {
  ASSERT_NO_FATAL_FAILURE(WriteHostFiles(HostFiles(1440)));  // never used up, whatever the clock says
  ShowList(25, 1);
  auto clearStatus = [&] { crt.PokeCell(2, 25, ' ', 0x07); };
  auto statusShown = [&] { return Ch(2, 25) == 'U'; };  // " User: ..."

  clearStatus();
  loop.Carry(Command::kNext);
  loop.Carry(Command::kPrev);
  EXPECT_FALSE(statusShown());
  EXPECT_EQ(ctx.page.current, 1);

  for (Command c : {Command::kGoto, Command::kZoom}) {
    clearStatus();
    Type("0\r");
    loop.Carry(c);
    EXPECT_TRUE(statusShown()) << static_cast<int>(c) << "\n" << Dump();
  }
  clearStatus();
  Type("n");
  loop.Carry(Command::kQuit);
  EXPECT_TRUE(statusShown());
  EXPECT_EQ(host.Caller().callerName, "ANN CALLER");
}

TEST_F(CommandLoopTest, TimeUsedUpEndsTheDoorAtTheNextRefresh) {
  ASSERT_NO_FATAL_FAILURE(WriteHostFiles(HostFiles(0)));
  ShowList(25, 1);
  loop.Carry(Command::kNext);  // paging does not look at the clock
  EXPECT_EQ(ctx.page.current, 2);
  Type("0\r");
  EXPECT_EQ(ExitCodeOf([&] { loop.Carry(Command::kGoto); }), 1);
  EXPECT_EQ(RowTrimmed(1), "Time Limit Exceeded!");
}

}  // namespace
}  // namespace dialdex::door
