// A rewrite of the list that dies half-way (the node's process killed, a
// write refused) must leave a whole list behind: the old one or the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "list/bbs_list.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "support/file_size_limit.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using namespace dialdex;
namespace fs = std::filesystem;

namespace {

using dialdex::test_support::WaitStatusUnderFileSizeLimit;

std::string Slurp(const fs::path& p) { return dialdex::test_support::FileBytes(p.string()); }

list::BbsList FullList(char fill) {
  list::BbsList list;
  for (int k = 0; k < list::kMaxEntries; ++k) {
    list::BbsRecord r;
    r.name.Assign(std::string(25, fill));
    r.comment1.Assign(std::string(65, fill));
    r.comment2.Assign(std::to_string(k));
    list.entries.push_back(r);
  }
  return list;
}

std::string BytesOf(const list::BbsList& list) {
  std::string s(list.entries.size() * list::kBbsRecordSize, '\0');
  std::memcpy(s.data(), list.entries.data(), s.size());
  return s;
}

struct TornWrite : ::testing::Test {
  dialdex::test_support::TempDir temp{"tornwrite"};
  fs::path dir = temp.Path();
  std::string prefix = temp.Prefix();
};

// A child rewrites the list over and over, alternating two full lists; it is
// killed at random moments. After every kill, and while it runs, the file is
// exactly one of the two lists.
TEST_F(TornWrite, KilledRewriterLeavesAWholeList) {
  const list::BbsList a = FullList('A'), b = FullList('B');
  const std::string bytesA = BytesOf(a), bytesB = BytesOf(b);
  list::SaveAll(a, prefix);
  std::mt19937 rng(20261222);
  int torn = 0, reads = 0, sawA = 0, sawB = 0;
  for (int round = 0; round < 50; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (int k = 0;; ++k) list::SaveAll(k % 2 == 0 ? b : a, prefix);
      } catch (...) {
      }
      _exit(3);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 20000);
    while (std::chrono::steady_clock::now() < until) {
      // A reader on another node: always a whole old or whole new list.
      std::string now = Slurp(dir / "DIALDEX.DAT");
      ++reads;
      if (now == bytesA) ++sawA;
      else if (now == bytesB) ++sawB;
      else ++torn;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the rewriter ended by itself: " << status;
    std::string after = Slurp(dir / "DIALDEX.DAT");
    ASSERT_TRUE(after == bytesA || after == bytesB) << "round " << round << ": " << after.size() << " bytes";
    list::BbsList loaded;
    list::Load(loaded, prefix);
    EXPECT_EQ(loaded.Count(), list::kMaxEntries);
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // The rewrites really ran while the reader looked.
  EXPECT_GT(sawA, 0);
  EXPECT_GT(sawB, 0);
  // Only temporaries of killed rewrites may lie beside the list, never in its place.
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "DIALDEX.DAT" || n.rfind(".DIALDEX.DAT.", 0) == 0) << n;
  }
}

// The disk fills up half-way through the rewrite (a file size limit stands in
// for it): the door ends with the write error and the old list is untouched.
TEST_F(TornWrite, FailedWriteKeepsTheOldList) {
  list::BbsList small;
  small.entries = FullList('S').entries;
  small.entries.resize(3);
  list::SaveAll(small, prefix);
  const std::string before = Slurp(dir / "DIALDEX.DAT");
  const int status = WaitStatusUnderFileSizeLimit(8192, [&] {
    int fd = ::open("/dev/null", O_WRONLY);
    dup2(fd, 2);  // the run-time error line is expected; keep the test output clean
    try {
      list::SaveAll(FullList('F'), prefix);
    } catch (const dialdex::platform::HaltSignal& h) {
      return h.code;
    }
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_EQ(Slurp(dir / "DIALDEX.DAT"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
