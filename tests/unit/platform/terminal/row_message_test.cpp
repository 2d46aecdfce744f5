#include "platform/terminal/row_message.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"
#include "support/scripted_keys.h"

using namespace dialdex::platform;
using dialdex::test_support::ScreenRow;

namespace {

// Under a resident host the node's screen and the caller's differ; a message
// and its going must leave each as it was, colours included.
TEST(RowMessage, PutsBothScreensBackAsTheyWere) {
  dialdex::test_support::ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  bool toCaller = true;
  crt.SetHostRouting([&] { return toCaller; });
  crt.TextColor(3);
  crt.GotoXY(1, 24);
  crt.Write("CALLER");
  toCaller = false;  // the host's own writes reach the node's screen only
  crt.TextColor(14);
  crt.GotoXY(1, 24);
  crt.Write("LOCAL");
  toCaller = true;

  RowMessage message(crt, 24);
  message.Show("Please wait..", 0x0F);
  message.Show("Please wait..", 0x0F);  // shown again: the row kept is still the first
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 24, 1, 15), "Please wait..  ");
  EXPECT_EQ(crt.CallerScreen().At(80, 24).attr, 0x0F);

  message.TakeAway();
  EXPECT_FALSE(message.Showing());
  EXPECT_EQ(ScreenRow(crt.Screen(), 24, 1, 6), "LOCALR");
  EXPECT_EQ(crt.Screen().At(1, 24).attr, 14);
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 24, 1, 7), "CALLER ");
  EXPECT_EQ(crt.CallerScreen().At(1, 24).attr, 3);
  EXPECT_EQ(crt.CallerScreen().At(80, 24).attr, 0x07);
}

}  // namespace
