#pragma once
// The caller's usual ways through the door (its first and last screens, a
// plain Add), as gtest assertions on the session (call under
// ASSERT_NO_FATAL_FAILURE).
#include <string>

#include "e2e/harness/pty_session.h"

namespace dialdex::e2e {

// From the command bar: Q, Yes, and the door ends with 0.
void QuitTheDoor(PtySession& s);
// Through the welcome screen to the command bar, then QuitTheDoor.
void EnterAndQuit(PtySession& s);
// From the command bar: Add, a board of this name and phone (after the area
// code) with every other field left empty, saved, no other; back at the bar.
void AddOneBoard(PtySession& s, const std::string& name, const std::string& phone);

}  // namespace dialdex::e2e
