#include "host/shared_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "platform/pc/halt.h"
#include "support/scripted_keys.h"

using namespace dialdex::host;
using namespace dialdex::host::testing;

namespace {

std::string UserFileBytes(std::uint16_t recordSize, std::int32_t offset, int records) {
  std::string b(12, '\0');
  b[2] = static_cast<char>(recordSize & 0xFF);
  b[3] = static_cast<char>(recordSize >> 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  b.resize(static_cast<std::size_t>(offset), '\0');
  for (int r = 1; r <= records; ++r) b += std::string(recordSize, static_cast<char>('0' + r));
  return b;
}

struct SharedFixture : ::testing::Test {
  SharedFixture() {
    std::ofstream(dir / "USER.SL2", std::ios::binary) << UserFileBytes(64, 12, 3);
    user.name = dir / "USER.SL2";
    // Every lock call is counted; answered by the real lock unless a test
    // says otherwise.
    shared.lockAt = [this](const dialdex::platform::DosFile& f, bool lock, std::uint32_t offset,
                           std::uint32_t length) {
      ++(lock ? locks : unlocks);
      return lockAnswer ? lockAnswer : dialdex::platform::LockRegion(f.Fd(), lock, offset, length);
    };
  }
  int Locks() const { return locks; }
  int Unlocks() const { return unlocks; }
  std::string Screen() const { return ScreenText(crt.Screen()); }
  bool ScreenBlank() const { return Screen().find_first_not_of(" \n") == std::string::npos; }

  TempDir dir;
  ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  std::vector<std::chrono::nanoseconds> pauses;  // every retry wait, taken only when sleepForReal
  bool sleepForReal = false;
  RetryWait wait{[this](std::chrono::nanoseconds d) {
    pauses.push_back(d);
    if (sleepForReal) std::this_thread::sleep_for(d);
  }};
  bool waitMethodSet = (wait.waitMethod = 3, true);  // retries without pause unless a test counts waits
  SharedAccess shared{wait, crt};
  SharedFile user;
  int locks = 0, unlocks = 0;
  int lockAnswer = 0;  // 0: the real lock answers
};

}  // namespace

TEST_F(SharedFixture, SingleNodeTakesNoLockEvenWithoutALockService) {
  lockAnswer = 1;  // no lock service at all
  ASSERT_FALSE(shared.multinode);
  ASSERT_TRUE(shared.OpenShared(user));
  EXPECT_EQ(user.recordSize, 64);
  EXPECT_EQ(user.dataOffset, 12);
  EXPECT_EQ(Locks() + Unlocks(), 0);
  EXPECT_TRUE(ScreenBlank());
}

TEST_F(SharedFixture, NestedHeaderLocksAreReleasedOnce) {
  shared.multinode = true;
  ASSERT_TRUE(shared.OpenShared(user));
  EXPECT_EQ(Locks(), 1);
  EXPECT_EQ(Unlocks(), 1);

  dialdex::platform::DosFile other;
  ASSERT_EQ(other.Open(user.name), 0);
  auto heldByUs = [&] {
    int e = dialdex::platform::LockRegion(other.Fd(), true, 0, 12);
    if (e == 0) (void)dialdex::platform::LockRegion(other.Fd(), false, 0, 12);  // the probe's own lock
    return e == dialdex::platform::dos_error::kLockViolation;
  };

  ASSERT_TRUE(shared.LockHeader(user));
  ASSERT_TRUE(shared.LockHeader(user));
  EXPECT_EQ(Locks(), 2);  // the second is counted, not asked for
  shared.UnlockHeader(user);
  EXPECT_EQ(user.lockDepth, 1);
  EXPECT_TRUE(heldByUs());
  shared.UnlockHeader(user);
  EXPECT_EQ(Unlocks(), 2);
  EXPECT_FALSE(heldByUs());
  shared.UnlockHeader(user);  // not held: nothing
  EXPECT_EQ(Unlocks(), 2);

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(shared.LockHeader(user));
  EXPECT_TRUE(heldByUs());
  shared.CloseShared(user);
  EXPECT_EQ(Unlocks(), 3);
  EXPECT_FALSE(user.isOpen);
  EXPECT_FALSE(heldByUs());
}

TEST_F(SharedFixture, ReadDeniedThreeTimesThenSucceedsQuietly) {
  ASSERT_TRUE(shared.OpenShared(user));
  int attempts = 0;
  auto real = shared.readAt;
  shared.readAt = [&](dialdex::platform::DosFile& f, std::int64_t pos, void* buf, std::size_t n) {
    if (++attempts <= 3) return 5;
    return real(f, pos, buf, n);
  };
  wait.waitMethod = 0;
  std::array<std::uint8_t, 64> record{};
  shared.ReadRecord(user, 2, record.data(), record.size());
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(pauses, std::vector<std::chrono::nanoseconds>(3, kTimerTick * 9));  // three waits of nine ticks
  EXPECT_EQ(record[0], '2');
  EXPECT_EQ(record[63], '2');
  EXPECT_TRUE(ScreenBlank());
}

TEST_F(SharedFixture, ReadThatStaysDeniedEndsWithExitCodeTwo) {
  ASSERT_TRUE(shared.OpenShared(user));
  int attempts = 0;
  shared.readAt = [&](dialdex::platform::DosFile&, std::int64_t, void*, std::size_t) {
    ++attempts;
    return 33;
  };
  std::array<std::uint8_t, 64> record{};
  try {
    shared.ReadRecord(user, 1, record.data(), record.size());
    FAIL() << "no halt";
  } catch (const HaltSignal& h) {
    EXPECT_EQ(h.code, 2);
  }
  EXPECT_EQ(attempts, 121);
  EXPECT_EQ(ScreenRow(crt.Screen(), 1).substr(0, 22 + user.name.size()), "READ Error 33 on file " + user.name);
}

TEST_F(SharedFixture, EndOfFileIsCaughtUpOnceOnTheFirstAttempt) {
  ASSERT_TRUE(shared.OpenShared(user));
  auto real = shared.readAt;
  int attempts = 0;
  // Another node appends the record just after this handle's first try.
  shared.readAt = [&](dialdex::platform::DosFile& f, std::int64_t pos, void* buf, std::size_t n) {
    if (++attempts == 1) return 100;
    return real(f, pos, buf, n);
  };
  std::array<std::uint8_t, 64> record{};
  shared.ReadRecord(user, 3, record.data(), record.size());
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(record[0], '3');
  EXPECT_TRUE(ScreenBlank());

  // Still short after the catch-up: reported, no second catch-up.
  attempts = 0;
  shared.readAt = [&](dialdex::platform::DosFile&, std::int64_t, void*, std::size_t) {
    ++attempts;
    return 100;
  };
  EXPECT_THROW(shared.ReadRecord(user, 9, record.data(), record.size()), HaltSignal);
  EXPECT_EQ(attempts, 2);
  EXPECT_NE(Screen().find("READ Error 100 on file "), std::string::npos);
}

TEST_F(SharedFixture, LockRefusedForGoodIsReportedAfter46Attempts) {
  TempDir logDir;
  ScopedEnv log("DIALDEX_LOG", logDir / "DIALDEX.LOG");
  shared.multinode = true;
  lockAnswer = 33;
  wait.waitMethod = 0;
  user.header.fill(0);
  ASSERT_TRUE(shared.OpenShared(user));  // open, though the header could not be read
  EXPECT_EQ(Locks(), 46);
  EXPECT_EQ(pauses, std::vector<std::chrono::nanoseconds>(46, kTimerTick * 9));  // after every refusal
  EXPECT_EQ(user.recordSize, 0);     // header not read
  EXPECT_EQ(user.lockDepth, 0);
  EXPECT_EQ(ScreenRow(crt.Screen(), 1), [&] {
    std::string s = "LOCK Error 33 on file " + user.name;
    s.resize(80, ' ');
    return s;
  }());
  // The sysop reads why, then what the caller saw.
  const std::string logged = ReadWhole(logDir / "DIALDEX.LOG");
  const std::size_t ranOut = logged.find("lock wait ran out: " + user.name + " still locked after 46 tries");
  const std::size_t error = logged.find("shared-file error: LOCK Error 33 on file " + user.name);
  EXPECT_NE(ranOut, std::string::npos) << logged;
  EXPECT_NE(error, std::string::npos) << logged;
  EXPECT_LT(ranOut, error);
}

TEST_F(SharedFixture, FatalLockErrorsEndWithExitCodeTwo) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {{1, "Share not detected.  Load SHARE.EXE or equivalent."},
                        {6, "Invalid file handle"},
                        {36, "SHARE buffer overflow"}};
  for (const Case& c : cases) {
    Crt console{keys, nullptr, CrtOptions{[](int) {}}};
    RetryWait w{[](std::chrono::nanoseconds) {}};
    SharedAccess s{w, console};
    int calls = 0;
    s.lockAt = [&](const dialdex::platform::DosFile&, bool, std::uint32_t, std::uint32_t) {
      ++calls;
      return c.code;
    };
    s.multinode = true;
    SharedFile file;
    file.name = user.name;
    try {
      (void)s.OpenShared(file);  // halts
      ADD_FAILURE() << "no halt for " << c.code;
    } catch (const HaltSignal& h) {
      EXPECT_EQ(h.code, 2);
    }
    EXPECT_EQ(calls, 1) << c.code;
    EXPECT_EQ(ScreenRow(console.Screen(), 1), std::string(80, ' '));  // the blank line first
    EXPECT_EQ(ScreenRow(console.Screen(), 2).substr(0, std::string(c.message).size()), c.message);
  }
}

// Two processes: another node holds the header of USER.SL2 for a while;
// this door waits and gets the lock without a message once it is given up,
// and while it is held for good it reports the refusal.
TEST_F(SharedFixture, TwoProcessesContendForTheHeaderLock) {
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other node: lock the header, say so, release when told.
    dialdex::platform::DosFile f;
    char c = 0;
    if (f.Open(user.name) != 0 || dialdex::platform::LockRegion(f.Fd(), true, 0, 12) != 0) _exit(1);
    if (write(toParent[1], "L", 1) != 1) _exit(1);
    while (read(toChild[0], &c, 1) == 1) {
      if (c == 'U') {
        usleep(300 * 1000);  // released while the door is waiting
        (void)dialdex::platform::LockRegion(f.Fd(), false, 0, 12);  // exiting drops it anyway
        _exit(0);
      }
    }
    _exit(1);
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  shared.multinode = true;

  // Held for good (no waits between the attempts): refused and reported.
  ASSERT_TRUE(shared.OpenShared(user));
  EXPECT_EQ(user.lockDepth, 0);
  EXPECT_NE(Screen().find("LOCK Error 33 on file " + user.name), std::string::npos);
  shared.CloseShared(user);

  // Given up while the door waits nine ticks at a time on the real clock.
  crt.ClrScr();
  wait.waitMethod = 0;
  sleepForReal = true;
  ASSERT_EQ(write(toChild[1], "U", 1), 1);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(shared.OpenShared(user));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(user.recordSize, 64);
  EXPECT_TRUE(ScreenBlank()) << Screen();
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::seconds(5));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(toChild[0]);
  close(toChild[1]);
  close(toParent[0]);
  close(toParent[1]);
}
