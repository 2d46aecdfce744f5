/*
 * Draws with the screen helpers on the fixture's crt, then reads the cells back, character and
 * attribute apart. GoogleTest builds a new fixture for each test, so no colours, cursor or text
 * carry over. The centring tests give each text a row of its own, so earlier output cannot satisfy
 * a later check.
 */
#include "toolkit/screen_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_on_keys.h"

using namespace dialdex::platform;
using namespace dialdex::toolkit;

namespace {

struct ScreenHelpers : ::testing::Test, dialdex::test_support::ScreenOnKeys {
};

// The first column holding a non-blank cell of the row.
int FirstWritten(const Crt& crt, int row) {
  for (int c = 1; c <= kScreenColumns; ++c) {
    if (crt.Screen().At(c, row).ch != ' ') return c;
  }
  // No column is 0, so a row left blank fails the comparison.
  return 0;
}

TEST_F(ScreenHelpers, WriteCentredStartsAtEightyMinusLengthHalvedPlusOne) {
  const struct {
    // Odd remainders round down: length 33 gives 47 / 2 + 1 = 23 + 1 = 24.
    std::size_t length;
    int column;
  } cases[] = {{1, 40}, {27, 27}, {32, 25}, {33, 24}, {79, 1}, {80, 1}};
  int row = 1;
  for (const auto& c : cases) {
    WriteCentred(crt, std::string(c.length, 'x'), row, 14, 4);
    EXPECT_EQ(FirstWritten(crt, row), c.column) << c.length << " characters";
    EXPECT_EQ(crt.Screen().At(c.column, row).attr, 0x4E);
    ++row;
  }
  EXPECT_EQ(crt.TextAttr(), 0x0F);  // colours back to 15 on 0
}

TEST_F(ScreenHelpers, WriteCentredShowsControlBytesAsGlyphsAndCutsAtEighty) {
  WriteCentred(crt, std::string("A\r\nB", 4), 3, 15, 1);
  EXPECT_EQ(crt.Screen().At(39, 3).ch, 'A');
  EXPECT_EQ(crt.Screen().At(40, 3).ch, '\r');
  EXPECT_EQ(crt.Screen().At(41, 3).ch, '\n');
  EXPECT_EQ(crt.Screen().At(42, 3).ch, 'B');

  WriteCentred(crt, std::string(80, 'a') + "OVERFLOW", 5, 15, 1);
  EXPECT_EQ(crt.Screen().At(80, 5).ch, 'a');
  EXPECT_EQ(crt.Screen().At(1, 6).ch, ' ');  // nothing beyond the eightieth character
}

TEST_F(ScreenHelpers, AfterResetColoursABarRowClearsToBlackAndTextIsBrightWhite) {
  crt.TextColor(14);
  crt.TextBackground(4);
  crt.ClrScr();
  crt.GotoXY(1, 23);
  ResetColours(crt);
  crt.ClrEol();
  crt.Write("Next");
  // 0x70 keeps the background bits: a leftover 0x4E would give 0x40 and fail.
  for (int c = 1; c <= kScreenColumns; ++c) EXPECT_EQ(crt.Screen().At(c, 23).attr & 0x70, 0) << c;
  // The brackets round Cell stop the macro from splitting at its comma.
  EXPECT_EQ(crt.Screen().At(crt.WhereX() - 1, 23), (Cell{'t', 0x0F}));
  EXPECT_EQ(crt.Screen().At(1, 22).attr, 0x4E) << "only what comes after is white on black";
}

}  // namespace
