#pragma once
// The caller's usual ways through the door's first and last screens, as
// gtest assertions on the session (call under ASSERT_NO_FATAL_FAILURE).
#include "e2e/harness/pty_session.h"

namespace dialdex::e2e {

// From the command bar: Q, Yes, and the door ends with 0.
void QuitTheDoor(PtySession& s);
// Through the welcome screen to the command bar, then QuitTheDoor.
void EnterAndQuit(PtySession& s);

}  // namespace dialdex::e2e
