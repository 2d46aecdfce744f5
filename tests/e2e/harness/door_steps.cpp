/*
 * Walks a session through screens by sending keys and waiting for the text that answers them. A
 * fatal assertion only leaves the helper it is in.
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

void AddOneBoard(PtySession& s, const std::string& name, const std::string& phone) {
  s.Send("A");
  ASSERT_TRUE(s.WaitForRow(20, "Enter Bulletin Board Name")) << s.Dump();
  // Twelve fields in one burst: name, phone, then ten Enters for the fields left empty.
  s.Send(name + "\r" + phone + "\r" + std::string(10, '\r'));
  ASSERT_TRUE(s.WaitForRow(23, "Save Entry?")) << s.Dump();
  s.Send("Y");
  ASSERT_TRUE(s.WaitForRow(23, "Add another BBS?")) << s.Dump();
  s.Send("N");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
}

}  // namespace dialdex::e2e
