/*
 * Reads and writes a ten-line settings file in a temporary directory, comparing its raw bytes with
 * the ten values in file order. The fixture puts and gets the bytes through plain binary streams,
 * so line ends and control bytes stay as the tests wrote them. Both calls under test answer 0 or a
 * DOS error code. Paths with a drive letter depend on an environment variable, and the settings
 * have to be reloaded after each change to it.
 */
#include "toolkit/door_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/program_settings.h"

using dialdex::toolkit::DoorConfig;
using dialdex::toolkit::ReadDoorConfig;
using dialdex::toolkit::WriteDoorConfig;
namespace fs = std::filesystem;

namespace {

struct DoorConfigFile : ::testing::Test {
  // Has to stay ahead of dir, which is initialised from it: members are built in the order they
  // are declared.
  dialdex::test_support::TempDir temp{"doorcfg"};
  fs::path dir = temp.Path();
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Put(const std::string& name, std::string_view bytes) const {
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the reader opens the file. Opening it also empties a file left by the case
    // before.
    std::ofstream(Path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> ValuesOf(DoorConfig c) {
    std::vector<std::string> v;
    // The pointers lead to the values of c, a copy that ends with this call, so the strings
    // themselves are copied out.
    for (const std::string* s : c.Lines()) v.push_back(*s);
    return v;
  }
};

using Values = std::vector<std::string>;

TEST_F(DoorConfigFile, ReadsTenValuesByTheTextLineRules) {
  // Passes the 255-character limit by 45; these are dropped and not carried into the next value,
  // so C is still the third.
  const std::string l300(300, 'X');
  std::string lfOnly;
  // Ten lines of 6 bytes and thirty of 7 make 270 bytes without a carriage return. They count as
  // one line, cut at 255, with the line feeds kept as text.
  for (int k = 0; k < 40; ++k) lfOnly += "LINE" + std::to_string(k) + "\n";
  struct Case {
    const char* what;
    std::string bytes;
    Values values;
  } cases[] = {
      {"ten lines, the last without a line end", "C:\\SLBBS\\\r\nC:\\DSZ\\\r\nsz\r\nsb\r\nsx\r\nC:\\ARC\\\r\nC:\\OUT\\\r\n(613)\r\nOTTAWA, ON\r\n100",
       {"C:\\SLBBS\\", "C:\\DSZ\\", "sz", "sb", "sx", "C:\\ARC\\", "C:\\OUT\\", "(613)", "OTTAWA, ON", "100"}},
      {"seven lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", {"1", "2", "3", "4", "5", "6", "7", "", "", ""}},
      {"a 300-character line", "A\r\n" + l300 + "\r\nC\r\n",
       {"A", std::string(255, 'X'), "C", "", "", "", "", "", "", ""}},
      {"line feeds only", lfOnly, {lfOnly.substr(0, 255), "", "", "", "", "", "", "", "", ""}},
      {"Ctrl-Z ends the file", "A\r\nB\x1A\r\nC\r\n", {"A", "B", "", "", "", "", "", "", "", ""}},
      {"eleven lines: the rest is ignored", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"empty file", "", Values(10)},
  };
  for (const Case& c : cases) {
    Put("DIALDEX.CFG", c.bytes);
    DoorConfig cfg;
    // A leftover value, so that the empty file has to clear what it holds no line for.
    cfg.city = "stale";
    ASSERT_EQ(ReadDoorConfig(Path("DIALDEX.CFG"), cfg), 0) << c.what;
    EXPECT_EQ(ValuesOf(cfg), c.values) << c.what;
  }
}

TEST_F(DoorConfigFile, WritesEachValueWithCrLfAndNothingElse) {
  DoorConfig cfg;
  cfg.hostPath = "C:\\SLBBS\\";
  cfg.zmodemCmdLine = "PORT 1 SZ";
  cfg.killAccess = "250";
  ASSERT_EQ(WriteDoorConfig(Path("DIALDEX.CFG"), cfg), 0);
  // Values 1, 3 and 10 are set; the other seven still write their line end, because a value is
  // known by its line number alone.
  EXPECT_EQ(Get("DIALDEX.CFG"), "C:\\SLBBS\\\r\n\r\nPORT 1 SZ\r\n\r\n\r\n\r\n\r\n\r\n\r\n250\r\n");
  DoorConfig back;
  ASSERT_EQ(ReadDoorConfig(Path("DIALDEX.CFG"), back), 0);
  EXPECT_EQ(ValuesOf(back), ValuesOf(cfg));

  // A shorter file after a longer one: truncated, not overwritten in place.
  ASSERT_EQ(WriteDoorConfig(Path("DIALDEX.CFG"), DoorConfig{}), 0);
  EXPECT_EQ(Get("DIALDEX.CFG"), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(DoorConfigFile, NamesMatchWithoutRegardToCaseAndPrefixesJoinAsTheyStand) {
  DoorConfig cfg;
  cfg.city = "KINGSTON";
  ASSERT_EQ(WriteDoorConfig(Path("DIALDEX.CFG"), cfg), 0);
  DoorConfig back;
  ASSERT_EQ(ReadDoorConfig(Path("dialdex.cfg"), back), 0);
  EXPECT_EQ(back.city, "KINGSTON");
  // Writing under the other spelling replaces the same file.
  cfg.city = "OTTAWA";
  ASSERT_EQ(WriteDoorConfig(Path("dialdex.cfg"), cfg), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  ASSERT_EQ(ReadDoorConfig(Path("DIALDEX.CFG"), back), 0);
  EXPECT_EQ(back.city, "OTTAWA");

  // A hostPath without a trailing backslash is joined to the name unchanged.
  setenv("DIALDEX_DRIVE_K", dir.c_str(), 1);
  // Makes the settings take up the variable just set. The reload after unsetenv matters as much:
  // it lets the last write find no drive K and keeps the mapping from later tests.
  dialdex::test_support::ReloadPcSettings();
  // With this directory there, a join that added a backslash would succeed and put the file inside
  // it, which the two checks after the write would show.
  fs::create_directory(dir / "CFG");
  ASSERT_EQ(WriteDoorConfig(std::string("K:\\CFG") + "DIALDEX.CFG", cfg), 0);
  EXPECT_TRUE(fs::exists(dir / "CFGDIALDEX.CFG"));
  EXPECT_FALSE(fs::exists(dir / "CFG" / "DIALDEX.CFG"));
  unsetenv("DIALDEX_DRIVE_K");
  dialdex::test_support::ReloadPcSettings();
  EXPECT_EQ(WriteDoorConfig("K:\\DIALDEX.CFG", cfg), 3);  // no drive mapping any more
}

TEST_F(DoorConfigFile, FailuresAnswerTheDosCodeAndLeaveTheValues) {
  DoorConfig cfg;
  cfg.city = "KEPT";
  // In DOS codes 2 is file not found, 3 path not found and 5 access denied. The backslash after
  // NODIR counts as a separator, or the next read would answer 2 as well.
  EXPECT_EQ(ReadDoorConfig(Path("DIALDEX.CFG"), cfg), 2);
  EXPECT_EQ(ReadDoorConfig(Path("NODIR\\DIALDEX.CFG"), cfg), 3);
  std::string_view step;
  EXPECT_EQ(ReadDoorConfig(dir.string(), cfg, &step), 5);  // a directory, not a file
  EXPECT_EQ(step, "open");
  // A read that fails to open the file leaves the caller's values alone, unlike a file that opens
  // and is too short, which clears them.
  EXPECT_EQ(cfg.city, "KEPT");
  EXPECT_EQ(WriteDoorConfig(Path("NODIR\\DIALDEX.CFG"), cfg), 3);
}

}  // namespace
