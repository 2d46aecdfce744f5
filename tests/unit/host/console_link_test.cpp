/*
 * Checks when console output also reaches the caller's copy of the screen. A test ties the link to
 * the Crt with CarryConsole, flips the path with Exchange and compares CallerScreen with Screen.
 */
#include "host/console_link.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/scripted_keys.h"

using namespace dialdex;
using test_support::ScreenRow;

namespace {

struct ConsoleLinkTest : ::testing::Test {
  test_support::ScriptedKeys keys;
  platform::Crt crt{keys, nullptr, platform::CrtOptions{[](int) {}}};
  host::ConsoleLink link;
};

TEST_F(ConsoleLinkTest, WithoutAHostThereIsOneScreenAndExchangeDoesNothing) {
  link.Exchange();
  crt.Write("x");
  EXPECT_FALSE(link.Carries());
  EXPECT_FALSE(link.InPath());
  // Compares addresses: both names must give the same screen object, not two with equal text.
  EXPECT_EQ(&crt.CallerScreen(), &crt.Screen());
}

TEST_F(ConsoleLinkTest, WritesReachTheCallerOnlyWhileTheHostIsInThePath) {
  link.CarryConsole(crt);
  crt.Write("both");
  link.Exchange();
  EXPECT_FALSE(link.InPath());
  crt.GotoXY(1, 25);
  crt.Write("local");
  link.Exchange();  // a second exchange undoes the first
  EXPECT_TRUE(link.InPath());
  crt.GotoXY(1, 2);
  crt.Write("again");
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 1, 1, 4), "both");
  // "local" was written between the two exchanges, so the caller's row 25 stays blank.
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 25, 1, 5), "     ");
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 2, 1, 5), "again");
  EXPECT_EQ(ScreenRow(crt.Screen(), 25, 1, 5), "local");
}

}  // namespace
