#pragma once
// A board of one entry, ZULU BOARD that SOMEONE entered, under the door's
// usual configuration; and calls to it through dialdex-session as a DOOR32
// host makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {

// DIALDEX.CFG (test_support::DoorConfigText) and the list of ZULU BOARD in dir.
void WriteOneEntryBoard(const std::string& dir);

// name/enteredBy of each record of the list file, in file order.
std::vector<std::string> NamesAndEnterers(const std::string& listPath);

class OneEntryBoardCalls : public ::testing::Test {
 protected:
  void SetUp() override { WriteOneEntryBoard(dir_); }
  // One call on node 1 (comm type 2, access 10, 60 minutes) by the caller
  // the host names realName and alias, with --anonymous when asked, up to
  // the command bar.
  void Call(const std::string& realName, const std::string& alias, bool anonymous);
  // Entry 1 (the board sorted first) refused or offered to the caller: the
  // command's key, its number prompt, then the refusal, or "Are you sure?"
  // answered Yes; back at the bar.
  void TryOnFirstEntry(const char* command, const char* prompt, const char* refusal, bool permitted);
  std::vector<std::string> Names() const { return NamesAndEnterers(dir_ + "/DIALDEX.DAT"); }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

}  // namespace dialdex::e2e
