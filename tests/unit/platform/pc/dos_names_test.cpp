// Found by fuzzing (configprog_fuzz): a DOS name with a NUL byte in it
// reached the host as the shorter name before the NUL, so a directory setting
// ending in "DIALDEX.DAT\0" made the List command write BBSLIST.TXT over the
// list file and then delete it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pc/dos_file.h"
#include "support/temp_dir.h"

namespace dialdex::platform {
namespace {

class NulInDosName : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(Victim(), std::ios::binary) << "LIST"; }
  std::string Victim() const { return dir_ + "/DIALDEX.DAT"; }
  // The victim's name, a NUL, and the name the program meant.
  std::string Name() const { return Victim() + std::string(1, '\0') + "BBSLIST.TXT"; }
  std::string VictimBytes() const {
    std::ifstream in(Victim(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  test_support::TempDir temp_{"nul"};
  std::string dir_ = temp_.Path();
};

TEST_F(NulInDosName, EveryFileOperationRefusesTheName) {
  const std::string name = Name();
  EXPECT_EQ(ResolveDosName(name).error, dos_error::kPathNotFound);
  EXPECT_EQ(ResolveDosName(name, true).error, dos_error::kPathNotFound);
  {
    DosFile f;
    EXPECT_EQ(f.Create(name), dos_error::kPathNotFound);
  }
  {
    DosFile f;
    EXPECT_EQ(f.Open(name), dos_error::kPathNotFound);
  }
  {
    DosFile f;
    EXPECT_EQ(f.OpenRead(name), dos_error::kPathNotFound);
  }
  EXPECT_FALSE(FindFirst(name));
  std::int64_t size = -1;
  EXPECT_FALSE(FindFirstFile(name, &size));
  EXPECT_EQ(ReplaceFile(name, "TEXT LIST"), dos_error::kPathNotFound);
  EXPECT_EQ(EraseFile(name), dos_error::kPathNotFound);

  // The file the shorter name would have hit is as it was.
  EXPECT_EQ(VictimBytes(), "LIST");
}

}  // namespace
}  // namespace dialdex::platform
