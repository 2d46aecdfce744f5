// What the caller sees while the door waits for another node's list lock:
// the notice on row 24 once the wait lasts, and the row as it was the moment
// the lock is had, before anything else is drawn.
#include "door/lock_notices.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/list_lock.h"
#include "platform/terminal/crt.h"
#include "support/first_byte_lock.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"

namespace dialdex::door {
namespace {

using test_support::ScreenRow;

constexpr const char* kNotice = "Another caller is saving the list.  Please wait..";

// The pictures the door sends, row 24 of each; the other node lets go of its
// lock as soon as the caller has been shown the notice.
class WatchingSink : public platform::OutputSink {
 public:
  explicit WatchingSink(int* otherNodesLock) : lock_(otherNodesLock) {}
  void Present(const platform::ScreenState& state) override {
    rows.push_back(ScreenRow(state.grid, 24));
    if (rows.back().starts_with(kNotice) && *lock_ >= 0) {
      ::close(*lock_);
      *lock_ = -1;
    }
  }
  std::vector<std::string> rows;

 private:
  int* lock_;
};

TEST(LockNotice, TheRowIsPutBackTheMomentTheLockIsHad) {
  test_support::TempDir temp{"unit"};
  int other = ::open((temp.Prefix() + "DIALDEX.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(test_support::LockFirstByte(other), 0);

  test_support::ScriptedKeys keys;
  WatchingSink sink(&other);
  platform::Crt crt{keys, &sink, platform::CrtOptions{[](int) {}}};
  crt.GotoXY(1, 24);
  crt.Write("Command: Add Kill Edit");
  crt.Flush();
  const std::string before = sink.rows.back();

  {
    list::ListFileLock lock(temp.Prefix(), std::chrono::seconds(10), SavingNotice(crt));
    // Had, and nothing but the lock wait has drawn since.
    ASSERT_EQ(other, -1) << "the notice was never shown";
    EXPECT_EQ(ScreenRow(crt.Screen(), 24), before);
    EXPECT_EQ(sink.rows.back(), before) << "the caller's terminal still shows the notice";
  }
  if (other >= 0) ::close(other);
}

}  // namespace
}  // namespace dialdex::door
