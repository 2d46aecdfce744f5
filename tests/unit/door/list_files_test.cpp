// The archive moved into the list directory is what the driver's name leads
// to, whatever was planted there under that name or another spelling of it.
#include "door/list_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc/dos_file.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"

namespace dialdex::door {
namespace {

namespace fs = std::filesystem;

TEST(ListFiles, ArchiveReplacesWhatHadItsNameAndIsWhatTheNameLeadsTo) {
  struct Case {
    const char* what;
    std::vector<const char*> links;  // to the victim, in the list directory
    const char* oldFile;             // an old archive of another spelling, or null
  } cases[] = {
      {"nothing there", {}, nullptr},
      {"a link at the name", {"BBSLIST.ZIP"}, nullptr},
      {"a link at another spelling", {"bbslist.zip"}, nullptr},
      {"links at both", {"BBSLIST.ZIP", "bbslist.zip"}, nullptr},
      {"an old archive of another spelling", {}, "Bbslist.Zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir temp{"unit"};
    const std::string lists = temp.Prefix() + "LISTS/";
    fs::create_directory(lists);
    const std::string victim = temp.Prefix() + "victim";
    testing::WriteFile(victim, "private");
    for (const char* link : c.links) fs::create_symlink(victim, lists + link);
    if (c.oldFile) testing::WriteFile(lists + c.oldFile, "old");
    toolkit::DoorConfig config;
    config.archivedListPath = temp.Prefix() + "lists\\";
    {
      ListFiles files(config);
      ASSERT_EQ(files.Work().WriteNewFile("BBSLIST.ZIP", "archive"), 0);
      std::string why;
      ASSERT_EQ(files.PlaceArchive("ZIP", &why), 0) << why;
      const platform::ResolvedName driverName = platform::ResolveDosName(config.archivedListPath + "BBSLIST.ZIP");
      ASSERT_EQ(driverName.error, 0);
      EXPECT_FALSE(fs::is_symlink(driverName.hostPath));
      EXPECT_EQ(testing::ReadFile(driverName.hostPath), "archive");
    }
    EXPECT_EQ(testing::ReadFile(victim), "private");
    for (const auto& e : fs::directory_iterator(lists)) EXPECT_FALSE(e.is_directory()) << e.path();
  }
}

// A door killed outright leaves its work directory; the next command (under
// the list directory's lock) takes it away, and nothing else.
TEST(ListFiles, LeftoverWorkDirectoriesOfOursGo) {
  test_support::TempDir temp{"unit"};
  const std::string lists = temp.Prefix() + "LISTS/";
  fs::create_directories(lists + ".dialdex-list.Killed/sub");
  testing::WriteFile(lists + ".dialdex-list.Killed/BBSLIST.TXT", "list");
  fs::create_directories(lists + ".dialdex-list.Others");
  fs::create_directories(lists + ".dialdex-list.longer-name");
  testing::WriteFile(lists + "BBSLIST.ZIP", "archive");
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(::chown((lists + ".dialdex-list.Others").c_str(), 65534, 65534), 0);
  }
  toolkit::DoorConfig config;
  config.archivedListPath = lists;
  {
    ListFiles files(config);
    EXPECT_FALSE(fs::exists(lists + ".dialdex-list.Killed"));
    EXPECT_TRUE(fs::is_directory(lists + ".dialdex-list.longer-name"));
    EXPECT_EQ(fs::exists(lists + ".dialdex-list.Others"), asRoot);
    EXPECT_EQ(testing::ReadFile(lists + "BBSLIST.ZIP"), "archive");
  }
}

}  // namespace
}  // namespace dialdex::door
