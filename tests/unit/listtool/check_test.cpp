// check names each fault of a list file on a line of its own and changes
// nothing.
#include <gtest/gtest.h>

#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;

// Numbered names and phones keep the records distinct, so a list built here triggers no duplicate
// or empty name fault and shows only the fault its case adds.
std::string Many(int count) {
  std::vector<list::BbsRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back(Named("B" + std::to_string(i), std::to_string(i)));
  return door::testing::Bytes(records);
}

// The bytes of two sound records with one byte of the second set to `value`.
std::string Poked(std::size_t offset, char value) {
  // The offset counts from the start of the second record: offset 26 is byte 371 + 26 = 397 of the
  // file.
  std::string bytes = door::testing::Bytes({Named("FIRST", "1"), Named("SECOND", "2")});
  bytes[list::kBbsRecordSize + offset] = value;
  return bytes;
}

TEST(Check, ReportsEachBrokenListWithItsLine) {
  constexpr std::size_t kPhoneLength = 26;
  list::BbsRecord control = Named("CTRL", "9");
  control.comment1.Assign("A\x7F" "B\nC");
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // after "<file>: "
  } cases[] = {
      {"a torn last record", Many(2) + "xyz",
       {"745 bytes are not whole records of 371 bytes (3 bytes past record 2)"}},
      {"no records", "", {"holds no records"}},
      {"more than 120 records", Many(121), {"holds 121 records; the list takes at most 120"}},
      // Read as full, the field then shows the zeros after its text.
      {"a length byte past its field", Poked(kPhoneLength, 14),
       {"record 2, phone: length byte 14 is past the field's 13 characters",
        "record 2, phone: control byte 00h at character 2"}},
      {"control bytes in a text", door::testing::Bytes({Named("A", "1"), control}),
       {"record 2, comment1: control byte 7Fh at character 2"}},
      {"a duplicate name", door::testing::Bytes({Named("SAME", "1"), Named("OTHER", "2"), Named("SAME", "3")}),
       {"record 3: same name as record 1 (\"SAME\")"}},
      {"a duplicate phone", door::testing::Bytes({Named("A", "(555)1"), Named("B", "(555)1")}),
       {"record 2: same phone as record 1 (\"(555)1\")"}},
      // An empty name is one the door's Add takes; a second one it refuses.
      {"empty names", door::testing::Bytes({Named("A", "1"), Named("", "2"), Named("", "3")}),
       {"record 3: same name as record 2 (\"\")"}},
      {"several faults, one line each", Poked(26, 14) + "!",
       {"743 bytes are not whole records of 371 bytes (1 byte past record 2)",
        "record 2, phone: length byte 14 is past the field's 13 characters",
        "record 2, phone: control byte 00h at character 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string list = dir.Prefix() + "DIALDEX.DAT";
    door::testing::WriteFile(list, c.bytes);
    const auto run = RunTool({"check", dir.Prefix()});
    EXPECT_EQ(run.code, 1);
    std::string expected;
    for (const std::string& line : c.lines) expected += list + ": " + line + "\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(door::testing::ReadFile(list), c.bytes);
  }
}

TEST(Check, PassesASoundListAndFailsAMissingOneWithTheDosError) {
  TempDir dir;
  // 120 records is the most a list may hold, so this passes where 121 fails above.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", Many(120));
  const auto clean = RunTool({"check", dir.Prefix()});
  EXPECT_EQ(clean.code, 0);
  EXPECT_EQ(clean.out, dir.Prefix() + "DIALDEX.DAT: no problems found\n");

  const auto missing = RunTool({"check", dir.Prefix() + "nowhere/"});
  // A list that can't be opened ends with the DOS error code, which keeps it apart from the 1 that
  // means faults were found.
  EXPECT_EQ(missing.code, 3);  // path not found
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace dialdex::listtool
