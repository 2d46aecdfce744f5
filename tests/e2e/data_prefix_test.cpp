// A data prefix that names a directory, given without its trailing separator:
// the door and dialdex-list both use the list inside it and leave nothing
// beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "list/bbs_record.h"
#include "e2e/harness/door_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

class DataPrefix : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(lists_);
    WriteFile(dir_ + "/dialdex.cfg", test_support::DoorConfigText(dir_ + "/"));
  }
  // Nothing named like the list's files next to the directory.
  void ExpectNothingBeside() const {
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().rfind("listsDIALDEX", 0), std::string::npos) << entry.path();
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::string lists_ = dir_ + "/lists";
};

TEST_F(DataPrefix, TheDoorUsesTheDirectoryWithoutItsSeparator) {
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {lists_}, dir_, {}});
  ASSERT_NO_FATAL_FAILURE(EnterAndQuit(s));
  EXPECT_TRUE(fs::exists(lists_ + "/DIALDEX.DAT"));
  ExpectNothingBeside();
}

TEST_F(DataPrefix, DialdexListImportsIntoTheDirectoryWithoutItsSeparator) {
  WriteFile(dir_ + "/new.json", R"([{"name": "NEW BOARD", "phone": "(555)010-7777"}])");
  WriteFile(lists_ + "/DIALDEX.DAT", "");
  const std::string cmd =
      "'" DIALDEX_BIN_DIR "/dialdex-list' import '" + dir_ + "/new.json' '" + lists_ + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(lists_ + "/DIALDEX.DAT"), list::kBbsRecordSize);
  ExpectNothingBeside();
}

}  // namespace
}  // namespace dialdex::e2e
