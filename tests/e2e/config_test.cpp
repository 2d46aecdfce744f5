// dialdex-config driven through a pty as the sysop would use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/crlf_text.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

using test_support::CrlfLines;

namespace fs = std::filesystem;

// Runs the configuration program on a pseudo terminal, types as a user would, and checks the
// screen, the exit code and the bytes of the saved file. A test puts its files in the temp
// directory, calls Start, steps through the ten fields in screen order, and answers the save
// question, which ends the program. Each step waits for the screen to show its result before the
// next key goes out, so the tests do not depend on timing. The table of fields gives the helpers
// the positions they wait for and read.
struct Field {
  const char* label;
  // Columns and rows count from 1. fieldColumn is the bar's leading blank, and the bar is
  // maxLength + 2 cells wide: for access, 70 and 3 give text in columns 71 to 73 and a closing
  // blank in 74.
  int labelColumn, labelRow, fieldColumn, fieldRow, maxLength;
};

// Screen order; the ninth (access) is the file's tenth line.
const Field kFields[10] = {
    {"Path to CONFIG.SL2/DIALDEX.CFG: ", 4, 6, 38, 6, 35},
    {"Full Path to DSZ/GSZ Protocol: ", 4, 8, 38, 8, 35},
    {"DSZ/GSZ ZMODEM Protocol Cmd Line: ", 4, 10, 38, 10, 35},
    {"DSZ/GSZ YMODEM Protocol Cmd Line: ", 4, 12, 38, 12, 35},
    {"DSZ/GSZ XMODEM Protocol Cmd Line: ", 4, 14, 38, 14, 35},
    {"Full Path to Archivers: ", 4, 16, 38, 16, 35},
    {"Full Path to ARCHIVED List: ", 4, 18, 38, 18, 35},
    {"Your Areacode (In brackets): ", 4, 20, 38, 20, 5},
    {"Access to Kill Entry: ", 48, 20, 70, 20, 3},
    {"Your City, Province/State: ", 4, 22, 38, 22, 35},
};

class ConfigProgram : public ::testing::Test {
 protected:
  void Start() {
    // The program gets no arguments and runs in dir_, so a DIALDEX.CFG must be written there
    // before this call.
    session_ = std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-config", {}, dir_, {}});
    ASSERT_TRUE(WaitForField(0)) << session_->Dump();
  }
  // The label is up and the cursor stands in the field: the frame is complete.
  bool WaitForField(int i) {
    const Field& f = kFields[i];
    // Area code and access share row 20, so the row alone cannot tell them apart; the column does,
    // as access needs the cursor beyond 70. Any column past the leading blank is accepted, which
    // also covers a field that already holds text.
    return S().WaitUntil([&] {
      return S().RowText(f.labelRow).find(f.label) != std::string::npos && S().CursorRow() == f.fieldRow &&
             S().CursorColumn() > f.fieldColumn;
    });
  }
  PtySession& S() { return *session_; }
  // Enter on field i (0-based), then wait for the next field or the question.
  // An empty kill access is asked again: it gets a level first.
  void EnterField(int i) {
    // This is why a test that starts with no access level ends with "0" in the file.
    if (i == 8 && BarText(kFields[8]) == "   ") {
      S().Send("0");
      ASSERT_TRUE(S().WaitUntil([&] { return BarText(kFields[8]) == "0  "; })) << S().Dump();
    }
    // Enter keeps what the field holds. The tenth field has no successor, so there the save
    // question is awaited instead.
    S().Send("\r");
    if (i < 9) {
      ASSERT_TRUE(WaitForField(i + 1)) << S().Dump();
    } else {
      ASSERT_TRUE(S().WaitForRow(24, "Save Config file?  Yes  No ")) << S().Dump();
    }
  }
  void EnterAll() {
    for (int i = 0; i < 10; ++i) EnterField(i);
  }
  // The bar's text cells as shown (maxLength cells after the leading blank).
  std::string BarText(const Field& f) {
    // The result keeps the trailing blanks, so a comparison must include them: access 50 reads as
    // "50 ".
    std::string s;
    for (int c = f.fieldColumn + 1; c <= f.fieldColumn + f.maxLength; ++c) s += S().Cell(c, f.fieldRow).text;
    return s;
  }
  // Sends the key and returns the program's exit code. The last screen can still be read
  // afterwards, because the session object lives on until TearDown or the next Start.
  int Answer(const char* key) {
    S().Send(key);
    return S().WaitExit();
  }

  void TearDown() override {
    // Ends the session while its working directory still exists; temp_ goes only with the fixture.
    session_.reset();
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(ConfigProgram, WithoutAFileTenEmptyBarsAndYesSavesHere) {
  Start();
  EXPECT_NE(S().RowText(2).find("DIALDEX v1.01 - By Halvorsk"), std::string::npos);
  EXPECT_EQ(S().Cell(27, 2).text, "D");
  EXPECT_EQ(S().Cell(27, 2).fg, 15);
  // Opposite corners of the box drawn around the fields.
  EXPECT_EQ(S().Cell(2, 5).text, "\u2552");
  EXPECT_EQ(S().Cell(76, 23).text, "\u255B");
  for (int i = 0; i < 10; ++i) {
    const Field& f = kFields[i];
    SCOPED_TRACE(f.label);
    ScreenCell label = S().Cell(f.labelColumn, f.labelRow);
    EXPECT_EQ(label.fg, 10);
    EXPECT_EQ(label.bg, 0);
    // Covers the whole bar, with the blank on either side of the text cells.
    for (int c = f.fieldColumn; c < f.fieldColumn + f.maxLength + 2; ++c) {
      ScreenCell bar = S().Cell(c, f.fieldRow);
      EXPECT_EQ(bar.text, " ") << c;
      EXPECT_EQ(bar.bg, 1) << c;  // a blank's colour is not seen; typed text's is checked below
    }
    EXPECT_EQ(S().CursorColumn(), f.fieldColumn + 1);
    EXPECT_EQ(S().CursorRow(), f.fieldRow);
    // Moves on only after this field has been checked, as the next label is not on the screen
    // until then.
    EnterField(i);
  }
  // Yes is highlighted first; Enter takes it.
  EXPECT_EQ(S().Cell(20, 24).text, "Y");
  EXPECT_EQ(S().Cell(20, 24).bg, 1);
  EXPECT_EQ(Answer("\r"), 0);
  // The message has 25 characters and the row 80, so the 55 blanks prove that nothing else is left
  // on it.
  EXPECT_EQ(S().RowText(1), "Configuration File Saved." + std::string(55, ' ')) << S().Dump();
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.CFG"), CrlfLines({"", "", "", "", "", "", "", "", "", "0"}));
}

TEST_F(ConfigProgram, SmallLettersComeBackInCapitals) {
  // The file name is in small letters as well, so finding it at all depends on ignoring case.
  WriteFile(dir_ + "/dialdex.cfg", CrlfLines({"", "c:\\dsz\\", "sz -m", "sb -k", "sx", "c:\\arc\\", "c:\\lists\\",
                                              "(403)", "calgary, alberta", "50"}));
  Start();
  EXPECT_EQ(BarText(kFields[0]), std::string(35, ' '));
  EnterAll();
  EXPECT_EQ(BarText(kFields[1]), "C:\\DSZ\\" + std::string(28, ' '));
  EXPECT_EQ(BarText(kFields[8]), "50 ");
  EXPECT_EQ(BarText(kFields[9]).substr(0, 16), "CALGARY, ALBERTA");
  for (int c = 39; c < 39 + 16; ++c) {
    EXPECT_EQ(S().Cell(c, 22).fg, 15) << c;
    EXPECT_EQ(S().Cell(c, 22).bg, 1) << c;
  }
  EXPECT_EQ(Answer("y"), 0);
  // DOS names ignore case: the file read is the file rewritten.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
  EXPECT_EQ(ReadFile(dir_ + "/dialdex.cfg"), CrlfLines({"", "C:\\DSZ\\", "SZ -M", "SB -K", "SX", "C:\\ARC\\",
                                                       "C:\\LISTS\\", "(403)", "CALGARY, ALBERTA", "50"}));
}

TEST_F(ConfigProgram, AccessBesideTheAreaCodeButLastInTheFileAndWidthsHold) {
  Start();
  // Seven Enters pass fields 0 to 6 and leave the cursor in the area code.
  for (int i = 0; i < 7; ++i) EnterField(i);
  S().Send("(780)5");  // the sixth character is not taken
  ASSERT_TRUE(S().WaitUntil([&] { return BarText(kFields[7]) == "(780)"; })) << S().Dump();
  EnterField(7);
  EXPECT_EQ(S().CursorRow(), 20);
  EXPECT_EQ(S().CursorColumn(), 71);
  S().Send("2559");  // nor the fourth
  ASSERT_TRUE(S().WaitUntil([&] { return BarText(kFields[8]) == "255"; })) << S().Dump();
  EnterField(8);
  S().Send("edmonton");
  ASSERT_TRUE(S().WaitForRow(22, "EDMONTON")) << S().Dump();
  EnterField(9);
  // Columns 39 and 73 are the first text cell of the area code and the last of access. Column 74
  // is the closing blank, where a fourth digit would have shown.
  EXPECT_EQ(S().Cell(39, 20).text, "(");
  EXPECT_EQ(S().Cell(74, 20).text, " ");
  EXPECT_EQ(S().Cell(73, 20).text, "5");
  EXPECT_EQ(Answer("\r"), 0);
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.CFG"), CrlfLines({"", "", "", "", "", "", "", "(780)", "EDMONTON", "255"}));
}

TEST_F(ConfigProgram, EscapeMovesNowhere) {
  Start();
  S().Send("\x1b");
  S().Send("a");
  // An "A" followed by a blank shows that Escape left no character of its own in the field.
  ASSERT_TRUE(S().WaitUntil([&] { return BarText(kFields[0]).substr(0, 2) == "A "; })) << S().Dump();
  EXPECT_EQ(S().CursorRow(), 6);
  // Text starts in column 39, so after one letter the cursor stands in 40.
  EXPECT_EQ(S().CursorColumn(), 40);
  // The second label is still absent, so Escape did not act as Enter.
  EXPECT_EQ(S().RowText(8).find("Full Path"), std::string::npos);
  EnterField(0);
  S().Send("\x1b\x1b");
  S().Send("b");
  ASSERT_TRUE(S().WaitUntil([&] { return BarText(kFields[1]).substr(0, 2) == "B "; })) << S().Dump();
  EXPECT_EQ(S().CursorRow(), 8);
}

TEST_F(ConfigProgram, NoWritesNothing) {
  // Small letters and only two lines: a save would turn this into capitals and ten lines, so
  // unchanged bytes prove that nothing was written.
  const std::string before = CrlfLines({"", "keep me"});
  WriteFile(dir_ + "/DIALDEX.CFG", before);
  Start();
  EnterAll();
  EXPECT_EQ(Answer("n"), 0);
  EXPECT_EQ(S().RowText(1), "Configuration File Not Saved." + std::string(51, ' ')) << S().Dump();
  // The form must be gone from the screen, leaving only the message in row 1.
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(S().RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.CFG"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(ConfigProgram, SavedWhereHostPathSaysAndTheFileReadStays) {
  fs::create_directory(dir_ + "/host");
  // The first line sends the save to another directory. The field turns it into HOST\, yet the
  // directory on disk is host, so the save has to match names without regard to case.
  const std::string before = CrlfLines({"host\\", "", "", "", "", "", "", "", "town", "10"});
  WriteFile(dir_ + "/DIALDEX.CFG", before);
  Start();
  EnterAll();
  EXPECT_EQ(Answer("y"), 0);
  EXPECT_NE(S().RowText(1).find("Configuration File Saved."), std::string::npos) << S().Dump();
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.CFG"), before);
  EXPECT_EQ(ReadFile(dir_ + "/host/DIALDEX.CFG"), CrlfLines({"HOST\\", "", "", "", "", "", "", "", "TOWN", "10"}));
}

TEST_F(ConfigProgram, HostPathThatDoesNotExistEndsWithPathNotFound) {
  Start();
  S().Send("nowhere\\");
  ASSERT_TRUE(S().WaitForRow(6, "NOWHERE\\")) << S().Dump();
  EnterAll();
  EXPECT_EQ(Answer("y"), 3);
  EXPECT_EQ(S().RowText(1).find("Configuration File Saved."), std::string::npos) << S().Dump();
  // There is no fallback to the working directory, and the missing directory is not created.
  EXPECT_FALSE(fs::exists(dir_ + "/DIALDEX.CFG"));
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));
}

// The directory the host path names is trusted as the working directory is:
// one anyone may write to, or one with a second spelling of the file, is
// refused before anything is written there.
TEST_F(ConfigProgram, SaveWhereAnotherAccountCouldPlantIsRefused) {
  const std::string host = dir_ + "/host";
  const std::string before = CrlfLines({"host\\", "", "", "", "", "", "", "", "town", "10"});
  const struct {
    const char* what;
    mode_t mode;
    const char* otherSpelling;  // already in the host directory, or null
    std::string line;
  } cases[] = {
      {"writable by everyone", 01777, nullptr, "refused: " + host + ": writable by every account (mode 1777)"},
      {"two spellings", 0755, "dialdex.cfg", "more than one spelling of one settings file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, since the mode and the files of the case before would otherwise
    // remain.
    fs::remove_all(host);
    fs::create_directory(host);
    ::chmod(host.c_str(), c.mode);
    // The two spellings get different contents, so the checks at the end can tell whether either
    // was overwritten.
    if (c.otherSpelling != nullptr) {
      WriteFile(host + "/DIALDEX.CFG", "mine");
      WriteFile(host + "/" + c.otherSpelling, "planted");
    }
    WriteFile(dir_ + "/DIALDEX.CFG", before);
    Start();
    EnterAll();
    // A refusal has its own exit code, apart from the 3 of a path that does not exist.
    EXPECT_EQ(Answer("y"), 5);
    EXPECT_NE(S().Output().find("dialdex-config: "), std::string::npos) << S().Output();
    // The line contains the temp path and may be longer than a screen row, so it is sought in the
    // whole output.
    EXPECT_NE(S().Output().find(c.line), std::string::npos) << S().Output();
    EXPECT_EQ(S().RowText(1).find("Configuration File Saved."), std::string::npos) << S().Dump();
    EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.CFG"), before);
    // With no file there beforehand, none may appear; with two, both must keep their contents.
    if (c.otherSpelling == nullptr) {
      EXPECT_FALSE(fs::exists(host + "/DIALDEX.CFG"));
    } else {
      EXPECT_EQ(ReadFile(host + "/DIALDEX.CFG"), "mine");
      EXPECT_EQ(ReadFile(host + "/" + c.otherSpelling), "planted");
    }
  }
}

}  // namespace
}  // namespace dialdex::e2e
