#include "config/config_editor.h"
#include "config/kill_access_field.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/pc/halt.h"
#include "platform/terminal/crt.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"
#include "toolkit/colour_roles.h"
#include "toolkit/door_config.h"
#include "toolkit/video.h"

namespace dialdex::config {
namespace {

namespace fs = std::filesystem;
using platform::Crt;
using platform::CrtOptions;
using platform::HaltSignal;
using test_support::ScriptedKeys;

// The program reads DIALDEX.CFG from the current directory, so every test
// runs inside a fresh one.
class ConfigEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(crt.Screen().At(c, row).ch);
    return s;
  }
  std::uint8_t Attr(int column, int row) const { return crt.Screen().At(column, row).attr; }
  // Runs the whole program; the exit code, or the code it halted with.
  int Run() {
    try {
      return RunConfigProgram(crt);
    } catch (const HaltSignal& halt) {
      return halt.code;
    }
  }
  // Enter on every field; `access` is typed into the kill access field
  // first, which must end up a level for the editor to move on.
  void EnterAll(const std::string& access = "0") {
    for (int i = 0; i < 10; ++i) keys.Type((i == 8 ? access : "") + "\r");
  }

  test_support::TempDir temp_{"config"};
  fs::path dir_ = temp_.Path(), old_;
  ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
};

std::string Lines(std::initializer_list<const char*> values) {
  std::string s;
  for (const char* v : values) s += std::string(v) + "\r\n";
  return s;
}

TEST_F(ConfigEditorTest, ScreenLayoutTitlesBoxLabelsAndBars) {
  EnterAll();
  toolkit::DoorConfig config;
  EditDoorConfig(crt, config);

  EXPECT_EQ(Text(27, 2, 27), "DIALDEX v1.01 - By Halvorsk");
  EXPECT_EQ(Attr(27, 2), 0x0F);
  EXPECT_EQ(Text(40 - static_cast<int>(kSubtitle.size()) / 2, 3, static_cast<int>(kSubtitle.size())), kSubtitle);
  EXPECT_EQ(Attr(40, 3), 0x0B);

  EXPECT_EQ(Text(1, 5, 77), " \xD5" + std::string(73, '\xCD') + "\xB8" + " ");
  EXPECT_EQ(Text(1, 23, 77), " \xD4" + std::string(73, '\xCD') + "\xBE" + " ");
  for (int row = 6; row <= 22; ++row) {
    EXPECT_EQ(Text(2, row, 1), "\xB3") << row;
    EXPECT_EQ(Text(76, row, 1), "\xB3") << row;
    EXPECT_EQ(Attr(76, row), 0x0F) << row;
  }

  for (const ConfigField& f : kConfigFields) {
    SCOPED_TRACE(std::string(f.label));
    EXPECT_EQ(Text(f.labelColumn, f.labelRow, static_cast<int>(f.label.size())), f.label);
    EXPECT_EQ(Attr(f.labelColumn, f.labelRow), 0x0A);
    // The bar: maxLength + 2 cells of white on blue, black right after it.
    for (int c = f.fieldColumn; c < f.fieldColumn + f.maxLength + 2; ++c) {
      const bool typed = f.value == &toolkit::DoorConfig::killAccess && c == f.fieldColumn + 1;
      EXPECT_EQ(Attr(c, f.fieldRow), dialdex::toolkit::kTypingField.Attribute()) << c;
      EXPECT_EQ(Text(c, f.fieldRow, 1), typed ? "0" : " ") << c;
    }
    EXPECT_EQ(Attr(f.fieldColumn + f.maxLength + 2, f.fieldRow) & 0xF0, 0x00);
  }
  EXPECT_EQ(Text(75, 20, 1), " ");  // the access bar ends at 74, inside the box
}

TEST_F(ConfigEditorTest, FieldsAppearOnlyAsTheyAreReached) {
  keys.Type("\r\r");  // then the keyboard runs dry inside the third field
  toolkit::DoorConfig config;
  EXPECT_THROW(EditDoorConfig(crt, config), HaltSignal);
  EXPECT_EQ(Text(4, 10, 34), "DSZ/GSZ ZMODEM Protocol Cmd Line: ");
  EXPECT_EQ(Attr(38, 10), dialdex::toolkit::kTypingField.Attribute());
  EXPECT_EQ(Text(4, 12, 34), std::string(34, ' '));
  EXPECT_EQ(Attr(38, 12), 0x0F);  // box interior, no bar yet
  EXPECT_EQ(crt.CursorColumn(), 39);
  EXPECT_EQ(crt.CursorRow(), 10);
}

TEST_F(ConfigEditorTest, TypedValuesGoToTheirFileLinesWithinTheirWidths) {
  keys.Type("\r");                  // hostPath stays empty: saved here
  keys.Type("c:\\dsz\\\r");
  keys.Type("sz -m\r");
  keys.Type("sb\r");
  keys.Type("sx\r");
  keys.Type("c:\\arc\\\r");
  keys.Type("\r");
  keys.Type("(403)9\r");            // a sixth character is not taken
  keys.Type("1009\r");              // nor a fourth
  keys.Type("calgary, ab\x1b\r");   // Escape does not end or change the field
  keys.Type("\r");                  // Yes
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read(dir_ / "DIALDEX.CFG"),
            Lines({"", "C:\\DSZ\\", "SZ -M", "SB", "SX", "C:\\ARC\\", "", "(403)", "CALGARY, AB", "100"}));
  EXPECT_EQ(Text(1, 1, 26), "Configuration File Saved. ");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(Text(1, row, 80), std::string(80, ' ')) << row;
}

TEST_F(ConfigEditorTest, ExistingValuesComeBackInCapitals) {
  const std::string before = Lines({"", "d:\\proto\\", "sz", "sb", "sx", "d:\\arcs\\", "d:\\list\\", "(604)",
                                    "vancouver, bc", "50"});
  Write(dir_ / "DIALDEX.CFG", before);
  EnterAll("");
  toolkit::DoorConfig config;
  EditDoorConfig(crt, config);
  EXPECT_EQ(config.city, "VANCOUVER, BC");
  EXPECT_EQ(config.killAccess, "50");
  EXPECT_EQ(Text(39, 22, 13), "VANCOUVER, BC");
  EXPECT_EQ(Text(71, 20, 2), "50");
  EXPECT_EQ(Text(39, 20, 5), "(604)");
}

TEST_F(ConfigEditorTest, NoLeavesTheFileAsItWas) {
  const std::string before = Lines({"", "x"});
  Write(dir_ / "DIALDEX.CFG", before);
  EnterAll();
  keys.Type("n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read(dir_ / "DIALDEX.CFG"), before);
  EXPECT_EQ(Text(1, 1, 30), "Configuration File Not Saved. ");
  EXPECT_EQ(crt.CursorColumn(), 30);
  EXPECT_EQ(crt.CursorRow(), 1);
}

TEST_F(ConfigEditorTest, SavedIntoHostPathNotOverTheFileRead) {
  fs::create_directory(dir_ / "host");
  const std::string before = Lines({"host\\", "a"});
  Write(dir_ / "DIALDEX.CFG", before);
  EnterAll();
  keys.Type("y");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read(dir_ / "DIALDEX.CFG"), before);
  EXPECT_EQ(Read(dir_ / "host" / "DIALDEX.CFG"), Lines({"HOST\\", "A", "", "", "", "", "", "", "", "0"}));
}

TEST_F(ConfigEditorTest, FileErrorsEndWithTheirRunTimeCode) {
  // A hostPath whose directory does not exist: path not found, nothing said.
  Write(dir_ / "DIALDEX.CFG", Lines({"nowhere\\"}));
  EnterAll();
  keys.Type("\r");
  EXPECT_EQ(Run(), 3);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_NE(Text(1, 1, 25), "Configuration File Saved.");
}

TEST_F(ConfigEditorTest, AnUnreadableConfigurationEndsBeforeTheScreen) {
  fs::create_directory(dir_ / "DIALDEX.CFG");  // found by the search, but no file to read
  EnterAll();
  keys.Type("\r");
  EXPECT_NE(Run(), 0);
  EXPECT_EQ(Text(4, 6, 5), "     ");  // no field was drawn
}

// The kill access is asked again, with a note on row 24, until it is a
// number 0-32767: anything else would read as no level at all in the door.
TEST_F(ConfigEditorTest, KillAccessIsAskedAgainUntilItIsALevel) {
  const struct {
    const char* typed;
    bool level;
  } cases[] = {{"", false}, {"1OO", false}, {"-5", false}, {"40", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove(dir_ / "DIALDEX.CFG");
    for (int i = 0; i < 8; ++i) keys.Type("\r");
    keys.Type(std::string(c.typed) + "\r");
    if (c.level) keys.Type("\ry");  // the city, then Yes
    const int code = Run();
    if (c.level) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(Read(dir_ / "DIALDEX.CFG"), Lines({"", "", "", "", "", "", "", "", "", "40"}));
      continue;
    }
    EXPECT_EQ(code, 1) << "the keys ran out while the access was asked again";
    EXPECT_EQ(Text(1, 24, static_cast<int>(kKillAccessNote.size()) + 1), std::string(kKillAccessNote) + " ");
    EXPECT_EQ(Attr(1, 24), 0x0F) << "the note is white on black";
    EXPECT_EQ(crt.CursorRow(), 20);
    EXPECT_EQ(Text(4, 22, 5), "     ") << "the city is not reached";
    EXPECT_FALSE(fs::exists(dir_ / "DIALDEX.CFG"));
  }
}

TEST_F(ConfigEditorTest, AMendedKillAccessClearsTheNoteAndIsSaved) {
  for (int i = 0; i < 8; ++i) keys.Type("\r");
  keys.Type("1OO\r100\r\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read(dir_ / "DIALDEX.CFG"), Lines({"", "", "", "", "", "", "", "", "", "100"}));
}

}  // namespace
}  // namespace dialdex::config
