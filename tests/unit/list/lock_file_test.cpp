// Which lock files the door will use: one that another account could hold
// is refused at once (error 5), never waited for; and how a wait for a lock
// another node holds ends.
#include "list/lock_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "list/list_lock.h"
#include "support/exit_code.h"
#include "support/first_byte_lock.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"

namespace dialdex::list {
namespace {

// The test acts as root: a chown that fails is a broken fixture.
void Chown(const std::string& path, uid_t uid, gid_t gid) { ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path; }


namespace fs = std::filesystem;
using test_support::ExitCodeOf;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

class LockFileRule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "gives files to another account: needs root";
    door::testing::WriteFile(Dat(), "");
    ::chmod(Dat().c_str(), 0644);
  }
  std::string Dat() const { return temp.Prefix() + "DIALDEX.DAT"; }
  std::string Lock() const { return temp.Prefix() + "DIALDEX.LCK"; }
  int Take() {
    return ExitCodeOf([&] { ListFileLock lock(temp.Prefix(), std::chrono::milliseconds(200)); });
  }
  test_support::TempDir temp{"unit"};
};

TEST_F(LockFileRule, RefusedWhenAnotherAccountCouldHoldIt) {
  const std::string other = temp.Prefix() + "sysops-file";
  struct Case {
    const char* what;
    std::function<void()> plant;
    int exitCode;  // -1: the lock is had
  } cases[] = {
      {"another account's", [&] { door::testing::WriteFile(Lock(), ""), Chown(Lock().c_str(), kNobody, kNogroup); }, 5},
      {"a board member's",
       [&] {
         door::testing::WriteFile(Lock(), ""), Chown(Lock().c_str(), kNobody, kNogroup);
         Chown(Dat().c_str(), 0, kNogroup), ::chmod(Dat().c_str(), 0664);
       },
       -1},
      {"a hard link to another file", [&] { door::testing::WriteFile(other, "x"), fs::create_hard_link(other, Lock()); }, 5},
      {"root's", [&] { door::testing::WriteFile(Lock(), ""), Chown(Lock().c_str(), 0, 0); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Lock());
    fs::remove(other);
    Chown(Dat().c_str(), 0, 0), ::chmod(Dat().c_str(), 0644);
    c.plant();
    if (fs::exists(other)) ::chmod(other.c_str(), 0644);
    EXPECT_EQ(Take(), c.exitCode);
    // Nothing of another name's is given the lock file's mode.
    if (fs::exists(other)) {
      EXPECT_EQ(fs::status(other).permissions(), fs::perms(0644));
    }
  }
}

// Another node's lock on the first byte of `path`, held while this lives.
class OtherNodesLock {
 public:
  explicit OtherNodesLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_EQ(test_support::LockFirstByte(fd_), 0) << path;
  }
  ~OtherNodesLock() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A wait for a lock another node keeps ends on the caller's deadline when it
// comes before the patience runs out, without waiting out the rest; a
// notice that was given is taken back however the wait ends.
TEST(LockWaitEnds, OnTheDeadlineOrThePatienceWhicheverComesFirst) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  test_support::TempDir temp{"unit"};
  const std::string lock = temp.Prefix() + "DIALDEX.LCK";
  OtherNodesLock other(lock);
  const struct {
    const char* what;
    milliseconds patience;
    std::optional<milliseconds> deadlineIn;
    LockWaitEnd end;
    milliseconds atMost;  // how long the wait may take
    std::vector<bool> notices;
  } cases[] = {
      {"a deadline within the patience", milliseconds(5000), milliseconds(500), LockWaitEnd::kPastDeadline,
       milliseconds(3000), {true, false}},
      {"a deadline already past", milliseconds(5000), milliseconds(-1), LockWaitEnd::kPastDeadline,
       milliseconds(3000), {}},
      {"a deadline after the patience", milliseconds(150), milliseconds(60000), LockWaitEnd::kOutOfPatience,
       milliseconds(3000), {}},
      {"no deadline", milliseconds(400), std::nullopt, LockWaitEnd::kOutOfPatience, milliseconds(3000),
       {true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> told;
    const auto start = Clock::now();
    LockWait wait{c.patience, std::nullopt, [&](bool waiting) { told.push_back(waiting); }, {}};
    if (c.deadlineIn) wait.deadline = start + *c.deadlineIn;
    LockFileHold hold(lock, temp.Prefix() + "DIALDEX.DAT", wait);
    const auto took = Clock::now() - start;
    EXPECT_EQ(hold.End(), c.end);
    EXPECT_FALSE(hold.Held());
    EXPECT_LT(took, c.atMost);
    if (c.end == LockWaitEnd::kPastDeadline && c.deadlineIn > milliseconds(0)) {
      EXPECT_GE(took, *c.deadlineIn);
    }
    EXPECT_EQ(told, c.notices);
  }
  other.Release();
  LockFileHold hold(lock, temp.Prefix() + "DIALDEX.DAT", LockWait{milliseconds(100), Clock::now(), {}, {}});
  EXPECT_TRUE(hold.Held()) << "a free lock is had even at the deadline";
}

}  // namespace
}  // namespace dialdex::list
