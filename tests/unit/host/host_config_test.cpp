#include "host/host_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host_test_support.h"
#include "platform/pc/halt.h"
#include "present_host/host_file_images.h"
#include "support/exit_code.h"
#include "support/scripted_keys.h"

using namespace dialdex::host;
using namespace dialdex::present_host;
using namespace dialdex::host::testing;

namespace {

struct HostConfigFixture : ::testing::Test {
  HostConfigFixture() { StartHostConfig(config); }
  // Host files in dir (a POSIX directory), the data directory being the same.
  void Write(const std::string& posixDir, StandInHostFiles v) {
    std::filesystem::create_directories(posixDir);
    // An empty data directory is filled in here, so a test that needs it to stay empty has to call
    // WriteHostFiles itself.
    if (v.dataDir.empty()) v.dataDir = posixDir + "/";
    ASSERT_TRUE(WriteHostFiles(posixDir, "", v));
  }
  bool Open(const std::string& hostDir) {
    config.hostDir = hostDir;
    // Read at each opening, so a ScopedEnv set inside a test takes effect; an unset variable
    // becomes an empty string.
    const char* slbbs = std::getenv("SLBBS");
    config.slbbs = slbbs != nullptr ? slbbs : "";
    return OpenHostFiles(config, shared, wait, crt);
  }
  std::string Screen() const { return ScreenText(crt.Screen()); }
  // The exit code Open ends the program with; -1 when it returns.
  int OpenExitCode(const std::string& hostDir) {
    return dialdex::test_support::ExitCodeOf([&] { (void)Open(hostDir); });
  }

  TempDir dir;
  // Declaration order matters: crt is built from keys, and shared from wait and crt. The empty
  // callbacks keep delays and retries from taking real time.
  ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  RetryWait wait{[](std::chrono::nanoseconds) {}};
  SharedAccess shared{wait, crt};
  HostConfig config;
};

}  // namespace

// A bare drive "C:" gets no backslash, since in DOS "C:\" is the root and "C:" the drive's current
// directory. Sixty characters become 61, so the separator is added without cutting the path.
TEST(NormaliseDir, AddsTheSeparatorOnlyWhereMissing) {
  EXPECT_EQ(NormaliseDir(""), "");
  EXPECT_EQ(NormaliseDir("C:"), "C:");
  EXPECT_EQ(NormaliseDir("C:\\SL\\"), "C:\\SL\\");
  EXPECT_EQ(NormaliseDir("C:\\SL"), "C:\\SL\\");
  std::string sixty(60, 'D');
  EXPECT_EQ(NormaliseDir(sixty).size(), 61u);
}

// With drive C mapped to the temporary directory, "C:\SL" leads to its SL subdirectory and "C:" to
// the directory itself. The differing board names show which CONFIG.SL2 was opened.
TEST_F(HostConfigFixture, DriveMappedHostPathsFindTheirFiles) {
  ScopedEnv drive("DIALDEX_DRIVE_C", dir.Path());
  StandInHostFiles sl;
  sl.boardName = "IN SL";
  sl.dataDir = "C:\\SL\\";
  Write(dir / "SL", sl);
  StandInHostFiles root;
  root.boardName = "AT ROOT";
  root.dataDir = "C:";
  Write(dir.Path(), root);

  ASSERT_TRUE(Open("C:\\SL"));
  EXPECT_EQ(config.hostDir, "C:\\SL\\");
  EXPECT_EQ(config.boardName(), "IN SL");
  CloseHostFiles(config);

  ASSERT_TRUE(Open("C:"));
  EXPECT_EQ(config.hostDir, "C:");
  EXPECT_EQ(config.boardName(), "AT ROOT");
  CloseHostFiles(config);
}

// SLBBS stays set throughout. An empty host directory takes it when the current directory has no
// host files, but files in the current directory come first and leave hostDir empty.
TEST_F(HostConfigFixture, EnvironmentIsTheFallbackOnlyForAnEmptyHostDir) {
  StandInHostFiles bbs;
  bbs.boardName = "FROM SLBBS";
  Write(dir / "BBS", bbs);
  ScopedEnv slbbs("SLBBS", dir / "BBS");
  std::filesystem::create_directories(dir / "empty");
  std::filesystem::create_directories(dir / "here");
  StandInHostFiles here;
  here.boardName = "FROM CWD";
  here.dataDir = "";  // USER.SL2 and NODES.SL2 in the current directory too
  ASSERT_TRUE(WriteHostFiles(dir / "here", "", here));

  {
    ScopedCwd cwd(dir / "empty");
    ASSERT_TRUE(Open(""));
    EXPECT_EQ(config.boardName(), "FROM SLBBS");
    EXPECT_EQ(config.hostDir, dir / "BBS" + "\\");
    CloseHostFiles(config);
  }
  {
    ScopedCwd cwd(dir / "here");
    ASSERT_TRUE(Open(""));
    EXPECT_EQ(config.boardName(), "FROM CWD");
    EXPECT_EQ(config.hostDir, "");
    CloseHostFiles(config);
  }
  // A host path without the file: no fallback.
  EXPECT_FALSE(Open(dir / "empty"));
  EXPECT_FALSE(config.configFile.IsOpen());
  EXPECT_EQ(Screen().find_first_not_of(" \n"), std::string::npos);
}

// Each case differs in one respect from the accepted 6858 bytes and version 200: a byte short, a
// byte long, or one version too old.
TEST_F(HostConfigFixture, WrongSizeOrOldVersionIsAMismatch) {
  TempDir logDir;
  ScopedEnv log("DIALDEX_LOG", logDir / "DIALDEX.LOG");
  struct Case {
    std::size_t size;
    std::int16_t version;
  };
  for (Case c : {Case{6857, 200}, Case{6859, 200}, Case{6858, 199}}) {
    StandInHostFiles v;
    v.configSize = c.size;
    v.version = c.version;
    Write(dir.Path(), v);
    // The message is looked for in row 1, so the previous round's output has to go first.
    crt.ClrScr();
    try {
      Open(dir.Path());
      ADD_FAILURE() << c.size << " " << c.version;
    } catch (const HaltSignal& h) {
      EXPECT_EQ(h.code, 1);
    }
    EXPECT_EQ(ScreenRow(crt.Screen(), 1, 1, 45), "Version mismatch -- Please run CONFIG program");
    EXPECT_EQ(crt.CursorRow(), 2);  // followed by a line end
  }
  StandInHostFiles ok;
  ok.version = 200;
  Write(dir.Path(), ok);
  EXPECT_TRUE(Open(dir.Path()));
  const std::string logged = ReadWhole(logDir / "DIALDEX.LOG");
  // Three refusals leave three lines; the successful opening after them adds none.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 3) << logged;
  EXPECT_NE(logged.find("refused: wrong host version: \"Version mismatch -- Please run CONFIG program\""),
            std::string::npos);
}

TEST_F(HostConfigFixture, ShortNodeFileGrowsToTheNodeCount) {
  StandInHostFiles v;
  v.nodeCount = 4;
  v.node = 3;
  v.nodeRecords = 2;  // 256 bytes: records 0 and 1
  Write(dir.Path(), v);
  ASSERT_EQ(std::filesystem::file_size(dir / "NODES.SL2"), 256u);
  // Mark record 1 so that it is seen to stay as it was.
  {
    std::fstream f(dir / "NODES.SL2", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(128);
    f << "node one";
  }
  ASSERT_TRUE(Open(dir.Path()));
  CloseHostFiles(config);
  std::string nodes = ReadWhole(dir / "NODES.SL2");
  // Records are 128 bytes and numbered from 0, so four nodes need 5 * 128 = 640 bytes. The file
  // had 256, which leaves 384 new zero bytes after record 1.
  ASSERT_EQ(nodes.size(), 640u);
  EXPECT_EQ(nodes.substr(128, 8), "node one");
  EXPECT_EQ(nodes.substr(256), std::string(384, '\0'));
  EXPECT_EQ(config.node, 3);
  EXPECT_EQ(config.nodeCount, 4);
  EXPECT_TRUE(shared.multinode);
}

TEST_F(HostConfigFixture, OpeningCopiesNodeCountAndWaitMethod) {
  StandInHostFiles v;
  v.nodeCount = 1;
  v.waitMethod = 2;
  Write(dir.Path(), v);
  // Starts out opposite to the expected result, so false with one node shows that the opening sets
  // it.
  shared.multinode = true;
  ASSERT_TRUE(Open(dir.Path()));
  EXPECT_FALSE(shared.multinode);
  EXPECT_EQ(wait.waitMethod, 2);
  EXPECT_EQ(config.version, 200);
}

TEST_F(HostConfigFixture, NodeFileMissingFromDataDirIsTakenFromHostDir) {
  StandInHostFiles v;
  v.dataDir = dir / "data" + "/";
  std::filesystem::create_directories(dir / "data");
  ASSERT_TRUE(WriteHostFiles(dir.Path(), dir / "data", v));
  std::filesystem::rename(dir / "data/NODES.SL2", dir / "NODES.SL2");
  ASSERT_TRUE(Open(dir.Path()));
  // Although the data directory exists, the name must now be the one under the host directory.
  EXPECT_EQ(config.nodesFile.Name(), config.hostDir + "NODES.SL2");
  CloseHostFiles(config);
  // Neither: the host is there but the session cannot be used.
  std::filesystem::remove(dir / "NODES.SL2");
  // With both places empty, the error names the host directory's path, and the already opened
  // CONFIG.SL2 must be closed on the way out.
  EXPECT_EQ(OpenExitCode(dir.Path()), 2);
  EXPECT_FALSE(config.configFile.IsOpen());
  EXPECT_NE(Screen().find("READ Error 2 on file " + config.hostDir + "NODES.SL2"), std::string::npos) << Screen();
}

TEST_F(HostConfigFixture, NodeNumbersOutsideTheFileEndTheSession) {
  struct Case {
    std::int16_t node, nodeCount;
  };
  // In turn: a node below 0, a node and count both past 255, a node above its count, and a valid
  // node with a count of 256.
  for (Case c : {Case{-1, 4}, Case{256, 300}, Case{5, 4}, Case{0, 256}}) {
    StandInHostFiles v;
    v.node = c.node;
    v.nodeCount = c.nodeCount;
    v.nodeRecords = 2;
    Write(dir.Path(), v);
    EXPECT_EQ(OpenExitCode(dir.Path()), 2) << c.node << "/" << c.nodeCount;
    // Two records of 128 bytes as before: the numbers must be refused before the file is grown to
    // the node count.
    EXPECT_EQ(std::filesystem::file_size(dir / "NODES.SL2"), 256u);  // nothing written
    EXPECT_NE(Screen().find("READ Error 100 on file "), std::string::npos) << Screen();
  }
}

// The time limit counts from the log-on minute: a log-on time that is no
// time of day is a host file that cannot be used.
TEST_F(HostConfigFixture, LogOnTimeOutsideTheDayEndsTheSession) {
  // Both ends of the day are usable, while 24:00 and 12:60 are the first values past the hour and
  // minute ranges.
  const struct {
    std::uint8_t hour, minute;
    bool usable;
  } cases[] = {{0, 0, true}, {23, 59, true}, {24, 0, false}, {200, 0, false}, {12, 60, false}, {255, 255, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.hour) << ":" << int(c.minute));
    // The error text is searched for on the whole screen, so a message left from an earlier round
    // would count for this one.
    crt.ClrScr();
    StandInHostFiles v;
    v.logonHour = c.hour;
    v.logonMinute = c.minute;
    Write(dir.Path(), v);
    const int code = OpenExitCode(dir.Path());
    // A usable time leaves the files open, and the next round writes and opens them again.
    CloseHostFiles(config);
    EXPECT_EQ(code, c.usable ? -1 : 2);
    const bool reported = Screen().find("READ Error 13 on file " + config.hostDir + "CONFIG.SL2") != std::string::npos;
    EXPECT_EQ(reported, !c.usable) << Screen();
  }
}

TEST_F(HostConfigFixture, WriteBackGivesTheFileTheImageAsRead) {
  StandInHostFiles v;
  v.boardName = "WRITTEN BACK";
  Write(dir.Path(), v);
  std::string before = ReadWhole(dir / "CONFIG.SL2");
  ASSERT_TRUE(Open(dir.Path()));
  // The host changes the file while the door has it open; the door's write
  // gives it the contents of the opening.
  {
    std::fstream f(dir / "CONFIG.SL2", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(3000);
    f << "host";
  }
  // Must come before the closing. The image read at opening replaces the whole contents, so the
  // four bytes put at offset 3000 are gone and the file equals its earlier copy.
  WriteBackHostConfig(config);
  CloseHostFiles(config);
  EXPECT_EQ(ReadWhole(dir / "CONFIG.SL2"), before);
}
