// Which lock files the door will use: one that another account could hold
// is refused at once (error 5), never waited for.
#include "list/lock_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "list/list_lock.h"
#include "support/exit_code.h"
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

}  // namespace
}  // namespace dialdex::list
