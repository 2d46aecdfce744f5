// How much of USER.SL2 and NODES.SL2 the launcher takes in: the header and
// records up to the bound, and a file past it refused rather than cut.
#include <gtest/gtest.h>

#include <string>

#include "launcher/host_file_reads.h"
#include "support/temp_dir.h"

using namespace dialdex;

namespace {

constexpr std::size_t kRecordSize = 210;

// Bytes 2 and 3 hold the record size, low byte first: 210 gives 0xD2 and 0. Two records make a
// file of 12 + 2 * 210 = 432 bytes.
std::string UserFile(std::size_t records) {
  std::string header(12, '\0');
  header[2] = static_cast<char>(kRecordSize & 0xFF);
  header[3] = static_cast<char>(kRecordSize >> 8);
  header[4] = 12;
  return header + std::string(records * kRecordSize, 'r');
}

struct HostFileReads : ::testing::Test {
  // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  void Write(const std::string& bytes) const {
    ASSERT_EQ(platform::ReplaceHostFile(path, bytes), 0);
  }
  // Members are initialised in the order they are declared, and path is built from dir, so dir has
  // to stay first.
  test_support::TempDir dir{"reads"};
  std::string path = dir / "USER.SL2";
};

TEST_F(HostFileReads, UserFileIsTakenUpToTheLastRecordThatFitsAndRefusedPastIt) {
  const struct {
    const char* what;
    std::string bytes;
    // True when the bytes must come back unchanged, which goes even for a header cut short at 5
    // bytes; false when one byte or more lies past the last record allowed.
    bool whole;
  } cases[] = {
      {"header only", UserFile(0), true},
      {"short header", std::string(5, '\x01'), true},
      {"as many records as are taken", UserFile(launcher::kMaxUserRecords), true},
      {"one record more", UserFile(launcher::kMaxUserRecords + 1), false},
      {"one byte more", UserFile(launcher::kMaxUserRecords) + "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Write(c.bytes));
    const launcher::HostFileRead read = launcher::ReadUserFile(path);
    EXPECT_TRUE(read.found);
    // A file that is too long still counts as found and not as refused; the error text alone tells
    // it from a good read.
    EXPECT_FALSE(read.refused);
    if (c.whole) {
      EXPECT_EQ(read.error, "");
      EXPECT_EQ(read.bytes, c.bytes);
    } else {
      EXPECT_EQ(read.error, path + " holds more than the 65535 callers' records a launcher takes");
      EXPECT_EQ(read.bytes, "");
    }
  }
}

TEST_F(HostFileReads, NodesFileIsReadNoFurtherThanTheNodesNeed) {
  ASSERT_NO_FATAL_FAILURE(Write(std::string(10 * 128, 'n')));
  // The file holds 1280 bytes and 384 are asked for: the rest is left unread without an error,
  // unlike the user file.
  const launcher::HostFileRead read = launcher::ReadNodesFile(path, 3 * 128);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.bytes, std::string(3 * 128, 'n'));
  const launcher::HostFileRead missing = launcher::ReadNodesFile(dir / "NODES.SL2", 128);
  // A missing file is no error either, so a caller has to look at found.
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.error, "");
}

}  // namespace
