/*
 * Sets up a board directory holding a configuration and a one-record list, reads such a list back,
 * and plays one caller against the door on a pty. Call ends any earlier session and leaves the new
 * one at the command bar, where TryOnFirstEntry starts and also ends, so several tries can follow
 * one Call. A failed ASSERT returns only from the helper it stands in, so the test itself goes on
 * unless it checks for the failure.
 */
#include "e2e/harness/one_entry_board.h"

#include <cstring>

#include "list/bbs_record.h"
#include "support/board_list.h"
#include "support/host_fixtures.h"

namespace dialdex::e2e {

void WriteOneEntryBoard(const std::string& dir) {
  WriteFile(dir + "/DIALDEX.CFG", test_support::DoorConfigText());
  WriteFile(dir + "/DIALDEX.DAT", test_support::RecordBytes("ZULU BOARD", "(555)010-0009", "SOMEONE"));
}

std::vector<std::string> NamesAndEnterers(const std::string& listPath) {
  const std::string bytes = ReadFile(listPath);
  std::vector<std::string> names;
  // A tail shorter than a record is left out, so the copy stays within bytes.
  for (std::size_t at = 0; at + list::kBbsRecordSize <= bytes.size(); at += list::kBbsRecordSize) {
    list::BbsRecord r;
    std::memcpy(&r, bytes.data() + at, list::kBbsRecordSize);
    names.push_back(r.name.Str() + "/" + r.enteredBy.Str());
  }
  return names;
}

void OneEntryBoardCalls::Call(const std::string& realName, const std::string& alias, bool anonymous) {
  // The old session goes first: its destructor kills and reaps a door still running, before the
  // file it was started with is rewritten.
  session_.reset();
  WriteFile(dir_ + "/NODE1.SYS",
            "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\n" + realName + "\r\n" + alias + "\r\n10\r\n60\r\n1\r\n1\r\n");
  std::vector<std::string> args = {dir_ + "/NODE1.SYS", "1", dir_};
  if (anonymous) args.insert(args.begin(), "--anonymous");
  session_ = std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-session", args, dir_, {}});
  ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  S().Send(" ");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
}

void OneEntryBoardCalls::TryOnFirstEntry(const char* command, const char* prompt, const char* refusal,
                                         bool permitted) {
  S().Send(command);
  ASSERT_TRUE(S().WaitForRow(23, prompt)) << S().Dump();
  S().Send("1\r");
  if (permitted) {
    ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
    S().Send("Y");
  } else {
    ASSERT_TRUE(S().WaitForRow(23, refusal)) << S().Dump();
    S().Send(" ");
  }
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
}

}  // namespace dialdex::e2e
