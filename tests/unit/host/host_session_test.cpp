#include "host/host_session.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>

#include "host/host_config.h"
#include "host_test_support.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "host/host_files_source.h"
#include "present_host/host_file_images.h"
#include "support/exit_code.h"
#include "support/scripted_keys.h"
#include "toolkit/kill_access.h"
#include "toolkit/text.h"

using namespace dialdex::host;
using namespace dialdex::present_host;
using namespace dialdex::host::testing;

namespace {

// One door's host side over the host's files, with the pieces a test plays
// with in reach: the shared-file layer of the source, the console link.
struct TestSources {
  TestSources(Crt& crt, const HostOptions& options) : source(crt, options, [](std::chrono::nanoseconds) {}) {}
  HostFilesSource source;
  ConsoleLink console;
};
struct HostUnderTest : TestSources, HostSession {
  HostUnderTest(Crt& crt, const HostOptions& options, LocalClock clock)
      : TestSources(crt, options), HostSession(crt, options, &source, &console, std::move(clock)) {}
};

struct SessionFixture : ::testing::Test {
  SessionFixture() {
    files.dataDir = dir.Path() + "/";
    files.logonHour = 10;
    files.logonMinute = 0;
    files.timeLimit = 60;
    files.flagS = files.flagC = true;
    door.hostPath = dir.Path();
  }
  void WriteFiles() { ASSERT_TRUE(WriteHostFiles(dir.Path(), "", files)); }
  LocalClock Clock() {
    return [this] { return TimeOfDay{now.hour, now.minute, 0}; };
  }
  std::unique_ptr<HostUnderTest> Start() {
    WriteFiles();
    auto s = std::make_unique<HostUnderTest>(crt, door, Clock());
    s->StartSession();
    return s;
  }
  void AgeConfigFile() {
    utimbuf old{946684800, 946684800};  // 2000-01-01
    utime((dir / "CONFIG.SL2").c_str(), &old);
  }
  bool ConfigWrittenSinceAged() { return std::filesystem::last_write_time(dir / "CONFIG.SL2") > Aged(); }
  static std::filesystem::file_time_type Aged() {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  }
  std::string Row(int row) const { return ScreenRow(crt.Screen(), row); }
  bool RowBlank(int row) const { return Row(row) == std::string(80, ' '); }

  TempDir dir;
  ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  HostOptions door;
  StandInHostFiles files;
  ClockTime now{10, 5};
};

}  // namespace

TEST_F(SessionFixture, RefreshDrawsTheStatusLineOnRow25AndWritesTheConfigBack) {
  files.statusFg = 14;
  files.statusBg = 1;
  auto s = Start();
  EXPECT_EQ(s->Caller().callerName, "");  // taken at the first refresh
  crt.Window(1, 1, 80, 24);
  crt.GotoXY(10, 10);
  AgeConfigFile();
  s->RefreshStatus();
  std::string expected = " User: ANN CALLER                Access:  20/ 10  Time: 5/  60 Node 1  SaCnl ";
  EXPECT_EQ(Row(25), expected + "   ");
  EXPECT_EQ(crt.Screen().At(1, 25).attr, 0x1E);
  EXPECT_EQ(crt.Screen().At(77, 25).attr, 0x1E);
  EXPECT_EQ(crt.WindowTop(), 1);
  EXPECT_EQ(crt.WindowBottom(), 24);
  EXPECT_EQ(crt.WhereX(), 1);
  EXPECT_EQ(crt.WhereY(), 1);
  EXPECT_EQ(crt.TextAttr(), 0x1E);  // the status colours stay in force
  EXPECT_EQ(s->Caller().callerName, "ANN CALLER");
  EXPECT_EQ(s->Caller().elapsedMinutes, 5);
  EXPECT_TRUE(ConfigWrittenSinceAged());
}

TEST_F(SessionFixture, BlinkingStatusColour) {
  files.statusFg = 16 + 14;
  files.statusBg = 9;  // backgrounds keep their low three bits
  auto s = Start();
  s->RefreshStatus();
  EXPECT_EQ(crt.Screen().At(2, 25).attr, 0x9E);
}

TEST_F(SessionFixture, SessionStartTakesTheBoardNameAndClosesTheFiles) {
  files.boardName = "THE VERY LONG NAME OF A BOARD THAT GOES ON";
  auto s = Start();
  EXPECT_EQ(s->Caller().systemName, "THE VERY LONG NAME OF A BOARD ");
  EXPECT_EQ(s->BoardName(), files.boardName);
  EXPECT_FALSE(s->Caller().sufficientAccess);
  // Nothing of the host is held open: another program may replace the files.
  EXPECT_TRUE(std::filesystem::remove(dir / "USER.SL2"));
  EXPECT_TRUE(RowBlank(25));
}

TEST_F(SessionFixture, CallerWithoutAnsiIsRefused) {
  ScopedEnv log("DIALDEX_LOG", dir / "DIALDEX.LOG");
  files.ansi = 0;
  WriteFiles();
  HostUnderTest s{crt, door, Clock()};
  EXPECT_EQ(ExitCodeOf([&] { s.StartSession(); }), 1);
  EXPECT_EQ(Row(1).substr(0, 28), "This program REQUIRES Ansi. ");
  EXPECT_EQ(crt.WhereX(), 28);  // no line end
  EXPECT_NE(ReadWhole(dir / "DIALDEX.LOG").find("refused: no ANSI: \"This program REQUIRES Ansi.\""),
            std::string::npos);

  // ... and the same at a refresh when the host changes the flag later.
  files.ansi = 1;
  WriteFiles();
  HostUnderTest later{crt, door, Clock()};
  later.StartSession();
  files.ansi = 0;
  WriteFiles();
  crt.ClrScr();
  AgeConfigFile();
  EXPECT_EQ(ExitCodeOf([&] { later.RefreshStatus(); }), 1);
  EXPECT_EQ(Row(1).substr(0, 27), "This program REQUIRES Ansi.");
  EXPECT_FALSE(ConfigWrittenSinceAged());  // nothing is written back
}

TEST_F(SessionFixture, TimeUsedUpEndsTheSessionAfterWritingTheConfigBack) {
  ScopedEnv log("DIALDEX_LOG", dir / "DIALDEX.LOG");
  for (std::int16_t limit : {std::int16_t{5}, std::int16_t{0}, std::int16_t{-3}}) {
    files.timeLimit = limit;
    auto s = Start();
    crt.ClrScr();
    AgeConfigFile();
    EXPECT_EQ(ExitCodeOf([&] { s->RefreshStatus(); }), 1) << limit;
    EXPECT_EQ(Row(1).substr(0, 21), "Time Limit Exceeded! ");
    EXPECT_TRUE(RowBlank(25));  // no status line
    EXPECT_TRUE(ConfigWrittenSinceAged());
  }
  const std::string logged = ReadWhole(dir / "DIALDEX.LOG");
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 3) << logged;
  EXPECT_NE(logged.find("refused: time used up: \"Time Limit Exceeded!\""), std::string::npos) << logged;
  files.timeLimit = 6;  // one minute left
  auto s = Start();
  EXPECT_NO_THROW(s->RefreshStatus());
}

TEST_F(SessionFixture, LogOnBeforeMidnightCountsOn) {
  files.logonHour = 23;
  files.logonMinute = 50;
  files.timeLimit = 30;
  now = ClockTime{0, 10};
  auto s = Start();
  s->RefreshStatus();
  EXPECT_EQ(s->Caller().elapsedMinutes, 20);
  EXPECT_EQ(Row(25).substr(50, 13), "Time: 20/  30");
}

TEST_F(SessionFixture, AccessFlagFollowsTheKillAccessSetting) {
  struct Case {
    std::int16_t access;
    const char* killAccess;
    bool sufficient;
  };
  // A setting that is no level 0-32767 gives nobody access, at any level.
  const Case cases[] = {{0, "", false},    {32767, "", false},   {20, "50", false}, {50, "50", true},
                        {20, "$14", false}, {32767, "1OO", false}, {0, "-5", false}, {40, "40", true},
                        {39, "40", false},  {20, "x", false},     {0, "0", true}};
  for (const Case& c : cases) {
    files.users = {StandInUser{"ANN CALLER", c.access, 0}};
    door.killAccess = dialdex::toolkit::KillAccessLevel(c.killAccess);  // as the door reads the setting
    auto s = Start();
    s->RefreshStatus();
    EXPECT_EQ(s->Caller().sufficientAccess, c.sufficient) << c.access << " " << c.killAccess;
  }
}

// With CONFIG.SL2 there, a caller record that cannot be read never means a
// session without its time limit: it ends as a short read does.
TEST_F(SessionFixture, UnusableUserRecordsEndTheSession) {
  struct Case {
    const char* what;
    std::int32_t recordNumber;
    std::uint16_t recordSize;
    std::int32_t dataOffset;
    bool cutFile;  // the file ends after 512 bytes
  };
  const Case cases[] = {{"record number 0", 0, 256, 12, false},
                        {"record number past the end", 2, 256, 12, false},
                        {"record size 0", 1, 0, 12, false},
                        {"record larger than the file", 1, 60000, 12, true},
                        {"first record past the end", 1, 256, 100000, true},
                        {"negative offset", 1, 256, -20, false}};
  const std::string line = "READ Error 100 on file " + files.dataDir + "USER.SL2";
  for (const Case& c : cases) {
    files.userRecordNumber = c.recordNumber;
    files.userRecordSize = c.recordSize;
    files.userDataOffset = c.dataOffset;
    WriteFiles();
    if (c.cutFile) std::filesystem::resize_file(dir / "USER.SL2", 512);
    HostUnderTest s{crt, door, Clock()};
    crt.Window(1, 1, 80, 25);
    crt.ClrScr();
    EXPECT_EQ(ExitCodeOf([&] { s.StartSession(); }), 2) << c.what;
    EXPECT_NE(ScreenText(crt.Screen()).find(line), std::string::npos) << c.what << "\n" << ScreenText(crt.Screen());
    EXPECT_EQ(s.Caller().systemName, "") << c.what;
    crt.ClrScr();
    EXPECT_EQ(ExitCodeOf([&] { s.RefreshStatus(); }), 2) << c.what;
    EXPECT_TRUE(RowBlank(25)) << c.what;
  }
  // No user file at all.
  files.userRecordNumber = 1;
  files.userRecordSize = 256;
  files.userDataOffset = 12;
  WriteFiles();
  std::filesystem::remove(dir / "USER.SL2");
  HostUnderTest s{crt, door, Clock()};
  EXPECT_EQ(ExitCodeOf([&] { s.StartSession(); }), 2);
  EXPECT_NE(ScreenText(crt.Screen()).find("READ Error 2 on file " + files.dataDir + "USER.SL2"), std::string::npos);
}

TEST_F(SessionFixture, NameLongerThanTheRecordIsCutAtItsEnd) {
  files.userRecordSize = 30;
  files.users = {StandInUser{"", 0, 0}};
  WriteFiles();
  {
    // A length byte of 200 in a 30-byte record: 12 name bytes follow it.
    std::fstream f(dir / "USER.SL2", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(12 + 17);
    f << static_cast<char>(200) << "ABCDEFGHIJKL";
  }
  HostUnderTest s{crt, door, Clock()};
  s.StartSession();
  s.RefreshStatus();
  EXPECT_EQ(s.Caller().callerName, "ABCDEFGHIJKL");
}

TEST_F(SessionFixture, LongRecordsAreReadToTheImagesSize) {
  files.userRecordSize = 400;
  files.users = {StandInUser{"FIRST", 1, 1}, StandInUser{"SECOND ONE", 7, 3}};
  files.userRecordNumber = 2;
  auto s = Start();
  s->RefreshStatus();
  EXPECT_EQ(s->Caller().callerName, "SECOND ONE");
  EXPECT_EQ(s->Caller().AccessLevel(), 7);
  EXPECT_EQ(s->Caller().SecondLevel(), 3);
}

// No CONFIG.SL2 where the host files are looked for, and no host at all,
// are the same door: no names, no status line, no limit.
TEST_F(SessionFixture, WithoutHostFilesNothingIsDrawnOrChecked) {
  door.killAccess = 0;  // even a caller of level 0 would have access: nobody is named
  HostUnderTest fromFiles{crt, door, Clock()};
  NoHostSource none;
  HostSession noHost{crt, door, &none, nullptr, Clock()};
  for (HostSession* s : {static_cast<HostSession*>(&fromFiles), &noHost}) {
    s->StartSession();
    s->RefreshStatus();
    EXPECT_EQ(s->Caller().systemName, "");
    EXPECT_EQ(s->Caller().callerName, "");
    EXPECT_FALSE(s->Caller().sufficientAccess);
    EXPECT_FALSE(s->TimeLimitDeadline());
    EXPECT_EQ(ScreenText(crt.Screen()).find_first_not_of(" \n"), std::string::npos);
  }
}

TEST_F(SessionFixture, StatusLineGoesToTheLocalScreenOnlyUnderAHost) {
  auto s = Start();
  s->console.CarryConsole(crt);
  crt.Write("page");
  s->RefreshStatus();
  EXPECT_EQ(ScreenRow(crt.Screen(), 25, 1, 11), " User: ANN ");
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 25), std::string(80, ' '));
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 1, 1, 4), "page");
  EXPECT_TRUE(s->console.InPath());  // the host is back in the path
  crt.Write("next");
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 1, 1, 4), "next");
}

TEST_F(SessionFixture, UserFileClosedOnTheWayOut) {
  files.nodeCount = 2;  // multinode: locks are real
  WriteFiles();
  {
    auto s = std::make_unique<HostUnderTest>(crt, door, Clock());
    s->StartSession();
  }
  dialdex::platform::DosFile f;
  ASSERT_EQ(f.Open(dir / "USER.SL2"), 0);
  EXPECT_EQ(dialdex::platform::LockRegion(f.Fd(), true, 0, 12), 0);
}

TEST_F(SessionFixture, RefusedHeaderLockFallsBackOnTheLastHeader) {
  files.nodeCount = 2;  // multinode: the header is read under its lock
  files.waitMethod = 3;  // retries without pause
  bool refuse = false;
  int locks = 0;
  auto refuseWhenAsked = [&](HostUnderTest& s) {
    s.source.Shared().lockAt = [&](const dialdex::platform::DosFile& f, bool lock, std::uint32_t offset,
                                   std::uint32_t length) {
      if (!refuse) return dialdex::platform::LockRegion(f.Fd(), lock, offset, length);
      ++locks;
      return 33;
    };
  };
  WriteFiles();
  {
    // Refused at the very first opening: no header yet, so no caller and
    // no time limit either: the session ends.
    refuse = true;
    HostUnderTest s{crt, door, Clock()};
    refuseWhenAsked(s);
    EXPECT_EQ(ExitCodeOf([&] { s.StartSession(); }), 2);
    EXPECT_EQ(locks, 46);
    EXPECT_NE(ScreenText(crt.Screen()).find("LOCK Error 33 on file " + files.dataDir + "USER.SL2"),
              std::string::npos);
    EXPECT_EQ(s.Caller().callerName, "");
  }
  refuse = false;
  HostUnderTest s{crt, door, Clock()};
  refuseWhenAsked(s);
  s.StartSession();
  refuse = true;
  crt.Window(1, 1, 80, 25);
  crt.ClrScr();
  s.RefreshStatus();
  EXPECT_EQ(s.Caller().callerName, "ANN CALLER");
  EXPECT_EQ(ScreenRow(crt.Screen(), 25, 1, 17), " User: ANN CALLER");
}

TEST_F(SessionFixture, LockRetriesShowTheScreenAsItIsWhileTheyWait) {
  files.nodeCount = 2;
  files.waitMethod = 3;  // retries without pause
  int locks = 0;
  // What the caller's terminal is given, and when.
  struct Recorder : dialdex::platform::OutputSink {
    void Present(const dialdex::platform::ScreenState& s) override {
      if (shown.empty()) locksBefore = *locks;
      shown.push_back(ScreenText(s.grid));
    }
    const int* locks;
    int locksBefore = -1;
    std::vector<std::string> shown;
  } recorder;
  recorder.locks = &locks;
  crt.SetSink(&recorder);
  WriteFiles();
  crt.Write("Press Any Key...");
  crt.Flush();
  recorder.shown.clear();
  crt.ClrScr();  // as the session start does before it reads the host files
  HostUnderTest s{crt, door, Clock()};
  s.source.Shared().lockAt = [&](const dialdex::platform::DosFile&, bool, std::uint32_t, std::uint32_t) {
    ++locks;
    return 33;
  };
  EXPECT_EQ(ExitCodeOf([&] { s.StartSession(); }), 2);  // no header ever: the session cannot run
  crt.SetSink(nullptr);
  ASSERT_FALSE(recorder.shown.empty());
  EXPECT_EQ(recorder.locksBefore, 1) << "the cleared screen goes out at the first refusal";
  EXPECT_EQ(recorder.shown.front().find("Press Any Key"), std::string::npos);
}

// Any source will do: the session reads it afresh at each refresh, and the
// time limit's deadline counts from the caller's log-on minute to the
// clock's second.
TEST_F(SessionFixture, ASourcesCallerIsReadAtEachRefreshAndSetsTheDeadline) {
  struct ScriptedSource : HostSource {
    CallerInfo Read(HostRead purpose) override {
      reads.push_back(purpose);
      return caller;
    }
    CallerInfo caller;
    std::vector<HostRead> reads;
  } source;
  ConsoleLink console;
  TimeOfDay clock{10, 5, 30};
  HostSession s{crt, door, &source, &console, [&] { return clock; }};
  s.StartSession();
  EXPECT_FALSE(s.TimeLimitDeadline());  // nobody named: no limit

  source.caller.named = true;
  source.caller.name = "FIRST NAME";
  source.caller.logonTime = ClockTime{10, 0};
  source.caller.timeLimit = 10;
  s.RefreshStatus();
  EXPECT_EQ(s.Caller().callerName, "FIRST NAME");
  EXPECT_EQ(s.Caller().elapsedMinutes, 5);
  const auto before = std::chrono::steady_clock::now();
  const auto left = *s.TimeLimitDeadline() - before;
  EXPECT_GE(left, std::chrono::seconds(270));  // 5 minutes less the clock's 30 seconds
  EXPECT_LT(left, std::chrono::seconds(272));

  source.caller.name = "SECOND NAME";
  crt.Window(1, 1, 80, 25);
  s.RefreshStatus();
  EXPECT_EQ(s.Caller().callerName, "SECOND NAME");
  EXPECT_EQ(Row(25).substr(0, 18), " User: SECOND NAME");
  EXPECT_EQ(source.reads, (std::vector<HostRead>{HostRead::sessionStart, HostRead::refresh, HostRead::refresh}));

  clock = TimeOfDay{10, 10, 0};  // the limit's last minute has come
  EXPECT_EQ(ExitCodeOf([&] { s.RefreshStatus(); }), 1);
  EXPECT_EQ(Row(1).substr(0, 20), "Time Limit Exceeded!");
}
