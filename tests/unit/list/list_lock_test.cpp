#include "list/list_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/halt.h"
#include "support/exit_code.h"
#include "support/temp_dir.h"
#include "unit/door/record_helpers.h"

using namespace dialdex;
using dialdex::test_support::ExitCodeOf;
using dialdex::platform::HaltSignal;
namespace fs = std::filesystem;
using dialdex::door::testing::Bytes;
using dialdex::door::testing::Named;

namespace {

std::vector<std::string> Names(const std::vector<list::BbsRecord>& records) {
  std::vector<std::string> v;
  for (const list::BbsRecord& r : records) v.push_back(r.name.Str());
  return v;
}

using Strings = std::vector<std::string>;


// Runs f in a child process; answers its pid. The child's exit code is f's
// result, or the Halt code.
template <typename F>
pid_t Spawn(F&& f) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      code = f();
    } catch (const HaltSignal& h) {
      code = h.code;
    } catch (...) {
      code = 99;
    }
    _exit(code);
  }
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ListLock : ::testing::Test {
  dialdex::test_support::TempDir temp{"listlock"};
  fs::path dir = temp.Path();
  std::string prefix = temp.Prefix();
  void PutList(const std::vector<list::BbsRecord>& records) const {
    std::string b = Bytes(records);
    std::ofstream((dir / "DIALDEX.DAT").string(), std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  std::vector<list::BbsRecord> FileList() const {
    list::BbsList l;
    list::Load(l, prefix);
    return l.entries;
  }
  std::string FileBytes() const {
    std::ifstream in((dir / "DIALDEX.DAT").string(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The list as this node's last redraw showed it.
  list::BbsList Shown() const {
    list::BbsList l;
    list::Load(l, prefix);
    list::Sort(l, 1, static_cast<std::uint16_t>(l.Count()));
    return l;
  }
};

TEST_F(ListLock, ExclusiveBetweenProcessesAndHandles) {
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = Spawn([&] {
    list::ListFileLock lock(prefix);
    (void)!write(held[1], "h", 1);
    char c;
    (void)!read(release[0], &c, 1);
    return 0;
  });
  char c;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  EXPECT_TRUE(fs::exists(dir / "DIALDEX.LCK"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { list::ListFileLock lock(prefix, std::chrono::milliseconds(30)); }), 33);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(prefix + "DIALDEX.LCK"), std::string::npos) << err;

  // A waiter gets the lock as soon as the holder lets go.
  auto start = std::chrono::steady_clock::now();
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)!write(release[1], "r", 1);
  });
  {
    list::ListFileLock lock(prefix);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    // Within one process a second hold waits like any other node.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([&] { list::ListFileLock again(prefix, std::chrono::milliseconds(20)); }), 33);
    ::testing::internal::GetCapturedStderr();
  }
  letGo.join();
  EXPECT_EQ(Reap(child), 0);
  { list::ListFileLock lock(prefix, std::chrono::milliseconds(0)); }  // free again
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

TEST_F(ListLock, AppendGoesAfterTheCurrentFileAndStopsAt120) {
  PutList({Named("C"), Named("A")});
  list::BbsList written;
  EXPECT_EQ(list::AppendEntries(prefix, {Named("NEW1"), Named("NEW2")}, &written), 2);
  EXPECT_EQ(Names(FileList()), (Strings{"C", "A", "NEW1", "NEW2"}));
  EXPECT_EQ(written.Count(), 4);
  EXPECT_EQ(Names(written.entries), (Strings{"C", "A", "NEW1", "NEW2"}));

  std::vector<list::BbsRecord> many;
  for (int k = 0; k < 118; ++k) many.push_back(Named("R" + std::to_string(k)));
  PutList(many);
  EXPECT_EQ(list::AppendEntries(prefix, {Named("X1"), Named("X2"), Named("X3")}), 2);
  auto now = FileList();
  ASSERT_EQ(now.size(), 120u);
  EXPECT_EQ(now[119].name.Str(), "X2");
  struct stat before, after;
  stat((dir / "DIALDEX.DAT").c_str(), &before);
  EXPECT_EQ(list::AppendEntries(prefix, {Named("X4")}), 0);
  stat((dir / "DIALDEX.DAT").c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not rewritten

  PutList({});
  EXPECT_EQ(list::AppendEntries(prefix, {Named("FIRST")}), 1);  // an empty list made elsewhere
  EXPECT_EQ(Names(FileList()), (Strings{"FIRST"}));
}

TEST_F(ListLock, KillOnAnUnchangedFileWritesTheShownOrder) {
  PutList({Named("C"), Named("A"), Named("D"), Named("B")});
  list::BbsList shown = Shown();  // A B C D
  list::BbsList written;
  ASSERT_TRUE(list::KillMatching(prefix, shown, 1, &written));
  EXPECT_EQ(Names(FileList()), (Strings{"B", "C", "D"}));
  EXPECT_EQ(written.Count(), 3);
  shown = Shown();
  ASSERT_TRUE(list::KillMatching(prefix, shown, 3));  // the last entry just goes
  EXPECT_EQ(Names(FileList()), (Strings{"B", "C"}));
}

TEST_F(ListLock, KillAppliesToTheFileAsItIsNow) {
  PutList({Named("C"), Named("A"), Named("B")});
  list::BbsList shown = Shown();  // A B C
  // Meanwhile another node added E and killed A.
  PutList({Named("C"), Named("B"), Named("E")});
  ASSERT_TRUE(list::KillMatching(prefix, shown, 3));  // C
  EXPECT_EQ(Names(FileList()), (Strings{"B", "E"}));
  // The entry shown as 1 (A) is gone already: nothing is touched.
  const std::string bytes = FileBytes();
  EXPECT_FALSE(list::KillMatching(prefix, shown, 1));
  EXPECT_EQ(FileBytes(), bytes);
  // Changed elsewhere (same name, another phone): not the record the caller chose.
  PutList({Named("B", "1"), Named("E")});
  list::BbsList old = Shown();
  PutList({Named("B", "2"), Named("E")});
  EXPECT_FALSE(list::KillMatching(prefix, old, 1));
  EXPECT_EQ(Names(FileList()), (Strings{"B", "E"}));
  // Never the file's last record, nor a number outside the shown list.
  PutList({Named("E")});
  EXPECT_FALSE(list::KillMatching(prefix, old, 2));
  EXPECT_FALSE(list::KillMatching(prefix, old, 0));
  EXPECT_FALSE(list::KillMatching(prefix, old, 3));
  EXPECT_EQ(Names(FileList()), (Strings{"E"}));
}

TEST_F(ListLock, EditReplacesOnlyTheRecordStillAsShown) {
  PutList({Named("B"), Named("A"), Named("C")});
  list::BbsList shown = Shown();  // A B C
  list::BbsRecord before = shown.Entry(2), after = Named("BB", "555");
  list::BbsList written;
  ASSERT_TRUE(list::ReplaceMatching(prefix, before, after, shown, &written));
  EXPECT_EQ(Names(FileList()), (Strings{"A", "BB", "C"}));  // the shown order
  EXPECT_EQ(written.Entry(2).phone.Str(), "555");

  // Another node changed A meanwhile and added D: editing A is refused and
  // nothing is overwritten; editing C keeps their changes.
  shown = Shown();
  PutList({Named("A", "NEW"), Named("BB", "555"), Named("C"), Named("D")});
  const std::string bytes = FileBytes();
  EXPECT_FALSE(list::ReplaceMatching(prefix, shown.Entry(1), Named("A", "MINE"), shown));
  EXPECT_EQ(FileBytes(), bytes);
  ASSERT_TRUE(list::ReplaceMatching(prefix, shown.Entry(3), Named("CC"), shown));
  auto now = FileList();
  EXPECT_EQ(Names(now), (Strings{"A", "BB", "CC", "D"}));
  EXPECT_EQ(now[0].phone.Str(), "NEW");
}

// Eight nodes at once: four append ten entries each, four kill ten
// different entries each, each from its own stale copy of the list. Every
// append and every kill must survive.
TEST_F(ListLock, ConcurrentNodesLoseNothing) {
  std::vector<list::BbsRecord> start;
  for (int k = 0; k < 40; ++k) start.push_back(Named("OLD" + std::to_string(k)));
  PutList(start);
  const list::BbsList stale = Shown();
  std::vector<pid_t> nodes;
  for (int node = 0; node < 4; ++node) {
    nodes.push_back(Spawn([&, node] {
      for (int k = 0; k < 10; ++k) {
        if (list::AppendEntries(prefix, {Named("NEW" + std::to_string(node) + "-" + std::to_string(k))}) != 1) return 1;
      }
      return 0;
    }));
    nodes.push_back(Spawn([&, node] {
      for (int k = 0; k < 10; ++k) {
        std::string victim = "OLD" + std::to_string(node * 10 + k);
        int shownAt = 0;
        for (int n = 1; n <= stale.Count(); ++n)
          if (stale.Entry(n).name.Str() == victim) shownAt = n;
        if (!list::KillMatching(prefix, stale, shownAt)) return 2;
      }
      return 0;
    }));
  }
  for (pid_t p : nodes) EXPECT_EQ(Reap(p), 0);
  std::multiset<std::string> names;
  for (const list::BbsRecord& r : FileList()) names.insert(r.name.Str());
  std::multiset<std::string> expected;
  for (int node = 0; node < 4; ++node)
    for (int k = 0; k < 10; ++k) expected.insert("NEW" + std::to_string(node) + "-" + std::to_string(k));
  EXPECT_EQ(names, expected);
}

}  // namespace
