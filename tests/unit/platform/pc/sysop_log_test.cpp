// The sysop log's lines: control bytes of both 7-bit and 8-bit sets shown as
// blanks, and nothing appended through a name that is not the log's own.
#include "platform/pc/sysop_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/program_settings.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using namespace dialdex::platform;

namespace {

std::string Get(const std::string& path) { return dialdex::test_support::FileBytes(path); }

std::string EventOf(const std::string& line) { return line.substr(line.find(": ") + 2); }

TEST(SysopLogLine, ControlBytesOfEitherSetShowAsBlanks) {
  // CSI 0x9B and NEL 0x85 act on a terminal as ESC [ and a line end do.
  EXPECT_EQ(EventOf(SysopLogLine("caller A\x9B" "2J\x85" "forged\r\nline\x1B\x7F")), "caller A 2J forged  line  ");
  // Letters above them pass as they are.
  EXPECT_EQ(EventOf(SysopLogLine("caf\xE9 \xA0")), "caf\xE9 \xA0");
}

struct SysopLogFile : ::testing::Test {
  dialdex::test_support::TempDir dir{"log"};
  std::string log = dir / "DIALDEX.LOG";
  void SetUp() override {
    ::setenv("DIALDEX_LOG", log.c_str(), 1);
    dialdex::test_support::ReloadPcSettings();
  }
  void TearDown() override {
    ::unsetenv("DIALDEX_LOG");
    dialdex::test_support::ReloadPcSettings();
  }
};

TEST_F(SysopLogFile, AppendsOnlyToItsOwnRegularFile) {
  LogEvent("first");
  EXPECT_NE(Get(log).find("first\n"), std::string::npos);

  // A second name for the log is another file of the sysop's someone chose.
  const std::string other = dir / "victim";
  std::ofstream(other) << "victim\n";
  ::unlink(log.c_str());
  ASSERT_EQ(::link(other.c_str(), log.c_str()), 0);
  LogEvent("through a hard link");
  EXPECT_EQ(Get(other), "victim\n");

  // A FIFO is passed over at once, not waited on for a reader.
  ::unlink(log.c_str());
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  LogEvent("into a FIFO");
  struct stat st{};
  ASSERT_EQ(::lstat(log.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
