/*
 * Drives the door by keystrokes and waits for each prompt before the next key, so no key reaches a
 * screen not yet drawn.
 */
#include "e2e/harness/door_steps.h"

#include <gtest/gtest.h>

namespace dialdex::e2e {

void QuitTheDoor(PtySession& s) {
  s.Send("Q");
  ASSERT_TRUE(s.WaitForRow(23, "Are you sure you want to quit?")) << s.Dump();
  s.Send("Y");
  EXPECT_EQ(s.WaitExit(), 0) << s.Dump();
}

void EnterAndQuit(PtySession& s) {
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  QuitTheDoor(s);
}

}  // namespace dialdex::e2e
