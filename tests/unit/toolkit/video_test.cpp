/*
 * Draws with the direct writers and reads the cells back, to show that a centred text stays on its
 * row while a plain write runs on to the next, leaving cursor and current colours alone.
 */
#include "toolkit/video.h"

#include "support/screen_on_keys.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialdex::platform;
using namespace dialdex::toolkit;

namespace {

struct Video : ::testing::Test, dialdex::test_support::ScreenOnKeys {
};

TEST_F(Video, WriteCentredDirectStartsAtFortyMinusHalfTheLength) {
  // The start is 40 - length / 2, but at least 1: 80 gives 0, raised to 1. WriteCentred can differ
  // by one: 32 starts at 25 there, at 24 here.
  const struct {
    std::size_t length;
    int column;
  } cases[] = {{1, 40}, {2, 39}, {32, 24}, {33, 24}, {78, 1}, {80, 1}};
  int row = 1;
  for (const auto& c : cases) {
    WriteCentredDirect(crt, row, 14, 1, std::string(c.length, 'x'));
    EXPECT_EQ(crt.Screen().At(c.column, row), (Cell{'x', 0x1E})) << c.length << " characters";
    // Column 1 has no left neighbour to check.
    if (c.column > 1) {
      EXPECT_EQ(crt.Screen().At(c.column - 1, row).ch, ' ') << c.length << " characters";
    }
    EXPECT_EQ(crt.Screen().At(c.column + static_cast<int>(c.length) - 1, row).ch, 'x');
    ++row;
  }
  // Cut to 80: an overlong title stays on its row.
  WriteCentredDirect(crt, 10, 15, 0, std::string(80, 'y') + "zz");
  EXPECT_EQ(Row(10, 1, 80), std::string(80, 'y'));
  EXPECT_EQ(crt.Screen().At(1, 11).ch, ' ');
}

TEST_F(Video, FastWriteIgnoresWindowAndCursorAndRunsOntoTheNextRow) {
  crt.Window(1, 1, 80, 24);
  crt.GotoXY(3, 4);
  // Differs from the 0x1E written below, so a mix-up of the two would show.
  crt.TextColor(7);
  FastWrite(crt, 78, 24, 0x1E, "ABCDE");
  EXPECT_EQ(Row(24, 78, 80), "ABC");
  EXPECT_EQ(Row(25, 1, 2), "DE");  // below the window, and no scrolling
  EXPECT_EQ(crt.Screen().At(1, 25).attr, 0x1E);
  EXPECT_EQ(crt.Screen().At(1, 1).ch, ' ');
  EXPECT_EQ(crt.WhereX(), 3);
  EXPECT_EQ(crt.WhereY(), 4);
  EXPECT_EQ(crt.TextAttr(), 0x07);
}

}  // namespace
