/*
 * Checks the list page cell by cell on the fixture's screen: the frame, entry rows, page line and
 * colours. Each test puts a list on file, resets the one in memory, sets the page if needed and
 * calls ShowFreshPage, which loads the file before drawing. Entries start at row 8, so the bottom
 * frame is at row 8 plus the entries shown and the page line is one below.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/page_view.h"
#include "door_fixture.h"

namespace dialdex::door {
namespace {

class PageViewTest : public testing::DoorFixture {
 protected:
  // The list has to be on file before ShowFreshPage, which reads it again. Callers that draw twice
  // clear the screen themselves.
  void Show(int entries, int page) {
    WriteList(entries);
    ResetList();
    ctx.page.current = page;
    ShowFreshPage(ctx);
  }
  std::string PageLine(int page, int of) {
    return " Page: " + std::to_string(page) + " of " + std::to_string(of);
  }
};

// The frame lines are 78 cells with the leading blank: 1+1+5+1+27+1+15+1+12+1+12+1. That puts the
// uprights in columns 2, 8, 36, 52, 65 and 78.
const std::string kTop =
    " \xD5\xCD\xCD\xCD\xCD\xCD\xD1" + std::string(27, '\xCD') + "\xD1" + std::string(15, '\xCD') + "\xD1" +
    std::string(12, '\xCD') + "\xD1" + std::string(12, '\xCD') + "\xB8";
const std::string kHeads = " \xB3 No. \xB3 Bulletin Board Name:      \xB3 Phone Number: \xB3 Baud Rate: \xB3 Megs/Gigs: \xB3";
const std::string kSeparator =
    " \xC6\xCD\xCD\xCD\xCD\xCD\xCF" + std::string(27, '\xCD') + "\xCF" + std::string(15, '\xCD') + "\xCF" +
    std::string(12, '\xCD') + "\xCF" + std::string(12, '\xCD') + "\xB5";
const std::string kBottom = " \xD4" + std::string(75, '\xCD') + "\xBE";

struct PageCase {
  const char* what;
  int entries;
  int page;
  int firstNumber;  // of the first entry line; 0 for none
  int lines;
  // The page number left in the context after drawing, which can differ from the one asked for.
  int pageAfter;
  int pageCount;
};

TEST_F(PageViewTest, EntryLinesFrameAndPageLineFollowTheListLength) {
  // A page holds ten entries, so page 3 of 25 starts at (3-1)*10+1 = 21 and shows five. Five
  // entries with page 3 asked for go back to page 1, but 20 entries keep page 3, draw no entries
  // and read "3 of 2".
  const PageCase cases[] = {
      {"one entry", 1, 1, 1, 1, 1, 1},
      {"ten entries", 10, 1, 1, 10, 1, 1},
      {"eleven, page 2", 11, 2, 11, 1, 2, 2},
      {"five left on page 3 of a longer list", 5, 3, 1, 5, 1, 1},
      {"the file shrank below page 3", 20, 3, 0, 0, 3, 2},
      {"25 entries, last page", 25, 3, 21, 5, 3, 3},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps rows of a longer page, such as the ten-entry one, from being found by the next case.
    crt.ClrScr();
    Show(c.entries, c.page);
    for (int k = 0; k < c.lines; ++k) {
      const int row = 8 + k;
      EXPECT_EQ(Row(row, 2, 3), "\xB3 ");
      // Compares only as many cells as the number has digits.
      EXPECT_EQ(Row(row, 4, 6).substr(0, std::to_string(c.firstNumber + k).size()), std::to_string(c.firstNumber + k));
      EXPECT_EQ(Row(row, 10, 18), MakeRecord(c.firstNumber + k).name.Str());
      EXPECT_EQ(Ch(78, row), 0xB3);
    }
    // Ten entries put the frame at row 18 and the page line at 19; with none, the frame closes at
    // row 8.
    const int bottom = 8 + c.lines;
    EXPECT_EQ(Row(bottom, 1, 78), kBottom);
    EXPECT_EQ(RowTrimmed(bottom + 1), PageLine(c.pageAfter, c.pageCount));
    EXPECT_TRUE(RowBlank(bottom + 2)) << Dump();
    EXPECT_EQ(ctx.page.current, c.pageAfter);
    EXPECT_EQ(ctx.page.count, c.pageCount);
  }
}

TEST_F(PageViewTest, HeaderFrameAndColours) {
  SetSystemName("NODE ONE");
  Show(3, 1);
  EXPECT_EQ(RowTrimmed(1), std::string(26, ' ') + "DIALDEX v1.01 - By Halvorsk");
  EXPECT_EQ(Fg(27, 1), 15);
  EXPECT_TRUE(RowBlank(2));
  EXPECT_TRUE(RowBlank(3));
  EXPECT_EQ(Fg(ColumnOf(4, "NODE ONE BBS has"), 4), 9);
  EXPECT_EQ(Row(5, 1, 78), kTop);
  EXPECT_EQ(Row(6, 1, 78), kHeads);
  EXPECT_EQ(Row(7, 1, 78), kSeparator);
  EXPECT_EQ(Ch(79, 5), ' ');
  // Uprights are yellow and the heading text between them light cyan; the text columns tested lie
  // just inside the uprights.
  for (int col : {2, 8, 36, 52, 65, 78}) EXPECT_EQ(Fg(col, 6), 14) << col;
  for (int col : {3, 9, 37, 53, 66, 77}) EXPECT_EQ(Fg(col, 6), 11) << col;
  EXPECT_EQ(Attr(40, 5), 0x0E);
  EXPECT_EQ(Attr(40, 7), 0x0E);
  // Page line: labels white, numbers light magenta.
  EXPECT_EQ(Fg(2, 12), 15);
  // With " Page: 1 of 1" the page number is in column 8, "of" starts in column 10 and the count is
  // in column 13, hence the offsets 1 and 4 from the blank before "of".
  EXPECT_EQ(Fg(ColumnOf(12, "1 of"), 12), 13);
  EXPECT_EQ(Fg(ColumnOf(12, " of ") + 1, 12), 15);
  EXPECT_EQ(Fg(ColumnOf(12, " of ") + 4, 12), 13);
  // The output window leaves row 25 to the status line.
  EXPECT_EQ(crt.WindowTop(), 1);
  EXPECT_EQ(crt.WindowBottom(), 24);
}

TEST_F(PageViewTest, EntryLineColumnsAndColours) {
  list::BbsRecord r = MakeRecord(1);
  // Full-width values show that neighbouring columns don't run together: name 10-34, phone 38-50,
  // baud 54-63, storage 67-76, with three blanks between them and no inner uprights.
  r.name.Assign("ABCDEFGHIJKLMNOPQRSTUVWXY");  // full 25
  r.phone.Assign("(555)123-4567");
  r.baud.Assign("28.8KBPS..");
  r.storage.Assign("1234567890");
  WriteRecords({r});
  ResetList();
  ShowFreshPage(ctx);
  EXPECT_EQ(Row(8, 1, 80),
            std::string(" \xB3 1") + std::string(5, ' ') + "ABCDEFGHIJKLMNOPQRSTUVWXY" + "   " + "(555)123-4567" +
                "   " + "28.8KBPS.." + "   " + "1234567890" + " \xB3  ");
  EXPECT_EQ(Fg(2, 8), 14);
  EXPECT_EQ(Fg(4, 8), 10);
  EXPECT_EQ(Fg(10, 8), 15);
  EXPECT_EQ(Fg(38, 8), 15);
  EXPECT_EQ(Fg(54, 8), 15);
  EXPECT_EQ(Fg(67, 8), 15);
  EXPECT_EQ(Fg(78, 8), 14);
}

// The file holds 15 down to 1, so numbers taken from file order would pair 11 with BOARD 005. Page
// 2 has to start with 11 and BOARD 011.
TEST_F(PageViewTest, EntryNumbersAreSlotsOfTheSortedList) {
  std::vector<list::BbsRecord> records;
  for (int i = 15; i >= 1; --i) records.push_back(MakeRecord(i));  // reverse order in the file
  WriteRecords(records);
  ResetList();
  ctx.page.current = 2;
  ShowFreshPage(ctx);
  EXPECT_EQ(Row(8, 4, 5), "11");
  EXPECT_EQ(Row(8, 10, 18), "BOARD 011");
  EXPECT_EQ(Row(12, 4, 5), "15");
  EXPECT_EQ(Row(12, 10, 18), "BOARD 015");
}

// The fixed text has 39 characters. With a 30-character name the line has 69, and (80-69)/2 rounds
// down to 5 blanks, so it starts in column 6; with no name, 20 blanks lead to column 21.
TEST_F(PageViewTest, BoardNameLineIsCentredAsOneText) {
  struct {
    std::string systemName;
    int column;
  } cases[] = {
      {std::string(30, 'S'), 6},
      {"", 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.systemName.size());
    crt.ClrScr();
    SetSystemName(c.systemName);
    Show(1, 1);
    const std::string text = c.systemName + " BBS has the following numbers on file:";
    EXPECT_EQ(Row(4, c.column, c.column + static_cast<int>(text.size()) - 1), text);
    EXPECT_EQ(RowTrimmed(4), std::string(static_cast<std::size_t>(c.column - 1), ' ') + text);
  }
}

// Carriage return, line feed, bell and backspace each have to fill one cell. If they acted as
// controls, the text would not fill columns 10-16, the frame could move from row 9 or the bell
// would count.
TEST_F(PageViewTest, StoredTextIsShownAsGlyphs) {
  list::BbsRecord r = MakeRecord(1);
  r.name.Assign("A\r\nB\x07\x08Z");
  WriteRecords({r});
  ResetList();
  ShowFreshPage(ctx);
  EXPECT_EQ(Row(8, 10, 16), "A\r\nB\x07\x08Z");
  EXPECT_EQ(Row(9, 1, 78), kBottom);
  EXPECT_EQ(crt.BellCount(), 0);
}

// An empty file is a valid list and still counts as one page, so the line reads "1 of 1".
TEST_F(PageViewTest, EmptyListShowsFrameWithoutEntries) {
  WriteListBytes("");
  ResetList();
  ShowFreshPage(ctx);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Row(8, 1, 78), kBottom);
  EXPECT_EQ(RowTrimmed(9), PageLine(1, 1));
}

TEST_F(PageViewTest, ReloadsTheFileOnEveryRedraw) {
  Show(3, 1);
  // Only the file changes here; the list in memory still has three entries until ShowFreshPage
  // loads the twelve. Page 2 then shows two, which puts the page line at row 11.
  WriteList(12);
  ctx.page.current = 2;
  crt.ClrScr();
  ShowFreshPage(ctx);
  EXPECT_EQ(list.Count(), 12);
  EXPECT_EQ(RowTrimmed(11), PageLine(2, 2));
}

// The draw itself reads nothing: a torn file on disk neither shows nor ends
// the door until the next load.
TEST_F(PageViewTest, ShowPageDrawsTheListInHand) {
  Show(3, 1);
  WriteListBytes("torn");
  crt.ClrScr();
  // ShowPage and not ShowFreshPage, which would load the four bytes just written.
  ShowPage(ctx);
  EXPECT_EQ(Row(8, 10, 18), "BOARD 001");
  EXPECT_EQ(Row(10, 10, 18), "BOARD 003");
  EXPECT_EQ(RowTrimmed(12), PageLine(1, 1));
}

}  // namespace
}  // namespace dialdex::door
