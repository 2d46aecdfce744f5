#include "platform/terminal/cursor_moves.h"

#include <gtest/gtest.h>

using namespace dialdex::platform;

namespace {

TEST(CursorMove, TakesTheShortestSafeWay) {
  struct Case {
    int fromColumn, fromRow, column, row;
    const char* bytes;
  } cases[] = {
      {6, 1, 2, 1, "\x1b[4D"},          // back on the row
      {10, 5, 11, 5, "\x1b[C"},         // a count of one goes unsaid
      {30, 5, 1, 6, "\r\n"},            // next line
      {70, 10, 2, 11, "\r\n\x1b[C"},    // next line, a little in
      {1, 24, 1, 25, "\n"},             // LF from row 24 onto the last row
      {1, 3, 1, 5, "\n\n"},
      // Away from column 1 a bare LF is never sent: a host on the way may
      // turn it into CR LF.
      {10, 5, 10, 6, "\x1b[B"},
      {6, 9, 4, 10, "\r\n\x1b[3C"},
      {40, 5, 40, 8, "\x1b[3B"},
      {40, 20, 40, 3, "\x1b[17A"},
      {0, 0, 5, 5, "\x1b[5;5H"},        // after column 80 only an absolute move will do
      {0, 0, 1, 7, "\x1b[7H"},
      {0, 0, 1, 1, "\x1b[H"},
      {5, 2, 60, 20, "\x1b[20;60H"},
      {9, 9, 9, 9, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorMove(c.fromColumn, c.fromRow, c.column, c.row), c.bytes)
        << c.fromColumn << "," << c.fromRow << " to " << c.column << "," << c.row;
  }
}

// Where the terminal goes back with BS without erasing, short moves back
// are BS; longer ones, and every move on a terminal that did not say so, are not.
TEST(CursorMove, BackspacesWhereTheTerminalHasThem) {
  struct Case {
    int fromColumn, fromRow, column, row;
    const char* bytes;
  } cases[] = {
      {6, 1, 5, 1, "\b"},
      {6, 9, 4, 10, "\x1b[B\b\b"},
      {9, 4, 6, 4, "\b\b\b"},       // three BS, shorter than CSI 3 D
      {10, 4, 6, 4, "\x1b[4D"},       // four: the CSI is as short
      {0, 0, 5, 5, "\x1b[5;5H"},      // not after column 80
  };
  const TerminalCaps bs{.bs = true};
  for (const Case& c : cases) {
    EXPECT_EQ(CursorMove(c.fromColumn, c.fromRow, c.column, c.row, bs), c.bytes)
        << c.fromColumn << "," << c.fromRow << " to " << c.column << "," << c.row;
  }
  EXPECT_EQ(CursorMove(6, 1, 5, 1), "\x1b[D");
}

// With the column told outright, LF is safe from any column.
TEST(CursorMove, ALineFeedAwayFromColumnOneOnlyBeforeAColumnToldOutright) {
  const TerminalCaps cha{.cha = true};
  EXPECT_EQ(CursorMove(50, 3, 20, 4, cha), "\n\x1b[20G");
  EXPECT_EQ(CursorMove(50, 3, 50, 4, cha), "\x1b[B");
}

// The size a move is weighed by is reckoned apart from the move itself: the
// two must agree whatever the terminal has, between places on both sides of
// every change in the number of digits, the screen's edges and an unknown
// position (0) included.
TEST(CursorMove, ItsSizeIsTheSizeOfItsBytes) {
  const int columns[] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 40, 78, 79, 80};
  const int rows[] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 23, 24, 25};
  int wrong = 0;
  for (int m = 0; m < 8; ++m) {
    TerminalCaps caps;
    caps.bs = (m & 1) != 0;
    caps.cha = (m & 2) != 0;
    caps.vpa = (m & 4) != 0;
    for (int fromRow : rows)
      for (int fromColumn : columns)
        for (int row : rows)
          for (int column : columns) {
            if (row == 0 || column == 0) continue;
            const std::string bytes = CursorMove(fromColumn, fromRow, column, row, caps);
            std::string appended = "x";
            AppendCursorMove(appended, fromColumn, fromRow, column, row, caps);
            if (CursorMoveBytes(fromColumn, fromRow, column, row, caps) == bytes.size() && appended == "x" + bytes)
              continue;
            ADD_FAILURE() << "from " << fromColumn << "," << fromRow << " to " << column << "," << row << ", caps "
                          << m;
            if (++wrong > 5) return;
          }
  }
}

}  // namespace
