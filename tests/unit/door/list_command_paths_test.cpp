// Found by fuzzing (configprog_fuzz, then reproduced through the door): an
// archive directory setting holding a NUL byte made the text list land on the
// file named before the NUL. With "DIALDEX.DAT\0" the list file was replaced
// by the text list and then deleted as BBSLIST.TXT.
#include <gtest/gtest.h>

#include <string>

#include "door/list_files.h"
#include "door/text_list_step.h"
#include "list/text_list.h"
#include "unit/door/door_fixture.h"

namespace dialdex::door {
namespace {

class ListCommandPaths : public testing::DoorFixture {};

TEST_F(ListCommandPaths, ANulInTheArchiveDirectoryEndsTheDoorAndKeepsTheList) {
  WriteList(3);
  const std::string before = ReadListBytes();
  config.archivedListPath = temp.Prefix() + "DIALDEX.DAT" + std::string(1, '\0');

  EXPECT_EQ(ExitCodeOf([&] { ListFiles files(config); }), 3);  // path not found
  EXPECT_EQ(ReadListBytes(), before);
}

}  // namespace
}  // namespace dialdex::door
