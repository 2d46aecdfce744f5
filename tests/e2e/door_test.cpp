// The door as a caller meets it: first start, the welcome screen, paging,
// the zoom view, quitting, and the exit codes of its early ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "list/bbs_record.h"
#include "list/record_fields.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

using list::BbsRecord;
using list::kBbsRecordSize;

// No host directory with host files in it: no status line, no time limit.
const std::string kConfig = test_support::DoorConfigText();

BbsRecord Board(int i) {
  char num[8];
  std::snprintf(num, sizeof num, "%03d", i);
  using list::Field;
  return list::RecordWith({
      {Field::kName, std::string("BOARD ") + num},
      {Field::kPhone, std::string("(555)010-0") + num},
      {Field::kSysop, std::string("SYSOP ") + num},
      {Field::kStorage, std::to_string(i) + " MEGS"},
      {Field::kHours, "24 HOURS"},
      {Field::kNetwork, "TESTNET"},
      {Field::kNetNumber, std::string("1:100/") + num},
      {Field::kComment1, std::string("FIRST COMMENT OF ") + num},
      {Field::kComment2, std::string("SECOND COMMENT OF ") + num},
      {Field::kSoftware, "TESTBOARD 1.0"},
      {Field::kBaud, "14.4KBPS"},
      {Field::kEnteredBy, std::string("CALLER ") + num},
      {Field::kLocation, "TESTVILLE, ON."},
  });
}

// Boards numbered first..last, written in reverse so that only the door's
// sort puts them in order.
std::string ListBytes(int first, int last) {
  std::string bytes;
  for (int i = last; i >= first; --i) {
    const BbsRecord r = Board(i);
    bytes.append(reinterpret_cast<const char*>(&r), kBbsRecordSize);
  }
  return bytes;
}

std::string U(std::string_view cp437) { return Cp437ToUtf8(cp437); }
std::string Repeat(std::string_view glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}
// A screen row built from texts at their columns, as RowText gives it.
std::string Line(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return Cp437ToUtf8(row);
}
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class DoorRun : public ::testing::Test {
 protected:
  // The door started in the data directory with no argument.
  void Launch(std::vector<std::string> args = {}) {
    session_ = std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", std::move(args), dir_, {}});
  }
  // Through the welcome screen to the first page.
  void StartWithList(const std::string& listBytes) {
    WriteFile(dir_ + "/dialdex.cfg", kConfig);
    WriteFile(dir_ + "/DIALDEX.DAT", listBytes);
    Launch();
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  void QuitYes() {
    S().Send("q");
    ASSERT_TRUE(S().WaitForRow(23, "Are you sure you want to quit?")) << S().Dump();
    S().Send("y");
    EXPECT_EQ(S().WaitExit(), 0) << S().Dump();
  }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

// The default entry, from its field table: a length byte and the text at
// each field's offset (the bytes after a text carry no meaning).
void ExpectDefaultEntry(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), 371u);
  const struct {
    std::size_t offset;
    std::string text;
  } fields[] = {
      {0, "VANTREEL BBS"},    {26, "(555)010-2368"},   {40, "HALVORSK"},
      {66, "210 MEGS"},       {77, "24 HOURS"},        {98, "KELNET"},
      {124, "311:512/604"},   {150, "A SEARCHLIGHT BBS SUPPORT SITE!"},
      {216, ""},              {282, "SEARCHLIGHT 2.25"}, {308, "14.4KBPS"},
      {319, "HALVORSK"},      {345, "BRELLTON, AB."},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(static_cast<unsigned char>(bytes[f.offset]), f.text.size());
    EXPECT_EQ(bytes.substr(f.offset + 1, f.text.size()), f.text);
  }
}

// Every box character of the logo joins its neighbours: an arm pointing right
// meets one pointing left, an arm pointing down one pointing up.
void ExpectClosedOutline(const std::vector<std::string>& rows) {
  struct Arms {
    bool left, right, up, down;
  };
  auto arms = [&](int col, int row) -> Arms {
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    // Rows as glyph strings: box glyphs are 3 bytes in UTF-8, blanks 1.
    const std::string& line = rows[static_cast<std::size_t>(row)];
    std::size_t pos = 0;
    for (int c = 0; c < col && pos < line.size(); ++c) pos += line[pos] == ' ' ? 1 : 3;
    if (pos >= line.size() || line[pos] == ' ') return {};
    const std::string g = line.substr(pos, 3);
    if (g == "┌") return {false, true, false, true};
    if (g == "┐") return {true, false, false, true};
    if (g == "└") return {false, true, true, false};
    if (g == "┘") return {true, false, true, false};
    if (g == "─") return {true, true, false, false};
    if (g == "│") return {false, false, true, true};
    ADD_FAILURE() << "not a box character at " << col << "," << row;
    return {};
  };
  int boxes = 0;
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    for (int col = 0; col < 80; ++col) {
      Arms a = arms(col, row);
      if (!(a.left || a.right || a.up || a.down)) continue;
      ++boxes;
      EXPECT_EQ(a.right, arms(col + 1, row).left) << "column " << col + 1 << " row " << row + 5;
      EXPECT_EQ(a.down, arms(col, row + 1).up) << "column " << col + 1 << " row " << row + 5;
      if (col == 0) {
        EXPECT_FALSE(a.left);
      }
    }
  }
  EXPECT_GT(boxes, 150);
}

TEST_F(DoorRun, FirstStartCreatesTheListShowsWelcomeAndTheDefaultEntry) {
  WriteFile(dir_ + "/DIALDEX.CFG", kConfig);  // dialdex.cfg in another case is the same file
  Launch();
  ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  ExpectDefaultEntry(ReadFile(dir_ + "/DIALDEX.DAT"));

  // Welcome screen.
  EXPECT_EQ(Trimmed(S().RowText(3)), std::string(32, ' ') + "Welcome to...");
  EXPECT_EQ(S().Cell(33, 3).fg, 14);
  std::vector<std::string> logo;
  for (int row = 5; row <= 12; ++row) {
    SCOPED_TRACE(row);
    std::string text = S().RowText(row);
    EXPECT_EQ(S().Cell(1, row).text, " ");
    EXPECT_EQ(S().Cell(80, row).text, " ");
    logo.push_back(text);
    for (int col = 1; col <= 79; ++col) {
      if (S().Cell(col, row).text != " ") {
        EXPECT_EQ(S().Cell(col, row).fg, 10) << col;
      }
    }
  }
  ExpectClosedOutline(logo);
  EXPECT_EQ(Trimmed(S().RowText(14)), std::string(20, ' ') + "- The BBS List Door for Searchlight! -");
  EXPECT_EQ(S().Cell(21, 14).fg, 15);
  for (int row : {1, 2, 4, 13, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25}) EXPECT_EQ(Trimmed(S().RowText(row)), "") << row;
  EXPECT_EQ(Trimmed(S().RowText(23)), "Press Any Key...");
  EXPECT_EQ(S().CursorRow(), 23);
  EXPECT_EQ(S().CursorColumn(), 17);

  // The first page: the one entry, the main bar and its description.
  S().Send("x");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(1)), std::string(26, ' ') + "DIALDEX v1.01 - By Halvorsk");
  EXPECT_EQ(Trimmed(S().RowText(4)), std::string(20, ' ') + " BBS has the following numbers on file:");
  EXPECT_EQ(S().RowText(5), U(" \xD5\xCD\xCD\xCD\xCD\xCD\xD1") + Repeat("═", 27) + "╤" + Repeat("═", 15) + "╤" +
                                Repeat("═", 12) + "╤" + Repeat("═", 12) + "╕  ");
  EXPECT_EQ(S().RowText(8), Line({{2, "\xB3"}, {4, "1"}, {10, "VANTREEL BBS"}, {38, "(555)010-2368"},
                                  {54, "14.4KBPS"}, {67, "210 MEGS"}, {78, "\xB3"}}));
  EXPECT_EQ(S().Cell(4, 8).fg, 10);
  EXPECT_EQ(S().Cell(10, 8).fg, 15);
  EXPECT_EQ(S().RowText(9), " ╘" + Repeat("═", 75) + "╛  ");
  EXPECT_EQ(Trimmed(S().RowText(10)), " Page: 1 of 1");
  EXPECT_EQ(Trimmed(S().RowText(23)), "Command:  Next  Prev  Goto  Zoom  Add  Edit  Kill  Find  List  Help  Quit");
  EXPECT_EQ(S().Cell(11, 23).bg, 1);  // Next highlighted
  EXPECT_EQ(Trimmed(S().RowText(24)), "View next page");
  EXPECT_EQ(S().Cell(1, 24).fg, 10);
  EXPECT_EQ(Trimmed(S().RowText(25)), "");  // no host files, no status line

  // Quit: No redraws the page and goes on; Yes ends with the closing box.
  S().Send("q");
  ASSERT_TRUE(S().WaitForRow(23, "Are you sure you want to quit?  Yes  No")) << S().Dump();
  S().Send("n");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(10)), " Page: 1 of 1");
  S().Send("q");
  ASSERT_TRUE(S().WaitForRow(23, "Are you sure you want to quit?")) << S().Dump();
  S().Send("y");
  ASSERT_TRUE(S().WaitForRow(4, "NOTE:")) << S().Dump();
  EXPECT_EQ(S().WaitExit(), 0) << S().Dump();

  EXPECT_EQ(S().RowText(3), "    ╓" + Repeat("─", 67) + "╖" + std::string(7, ' '));
  EXPECT_EQ(S().RowText(4),
            "    ║ NOTE: The Sysop cannot be held responsible for incorrect entries. ║" + std::string(7, ' '));
  EXPECT_EQ(S().RowText(5),
            "    ║ If you see an entry that is incorrect, please inform the Sysop.   ║" + std::string(7, ' '));
  EXPECT_EQ(S().RowText(6), "    ╙" + Repeat("─", 67) + "╜" + std::string(7, ' '));
  EXPECT_EQ(S().Cell(5, 4).fg, 15);
  EXPECT_EQ(S().Cell(7, 4).fg, 14);
  EXPECT_EQ(S().Cell(13, 4).fg, 11);
  EXPECT_EQ(S().Cell(73, 4).fg, 15);
  EXPECT_EQ(S().Cell(7, 5).fg, 11);
  for (int row : {1, 2, 7, 8, 9, 10, 11, 12, 20, 23, 24, 25}) EXPECT_EQ(Trimmed(S().RowText(row)), "") << row;
  ExpectDefaultEntry(ReadFile(dir_ + "/DIALDEX.DAT"));  // browsing wrote nothing
}

TEST_F(DoorRun, PagingThroughTwentyFiveEntries) {
  ASSERT_NO_FATAL_FAILURE(StartWithList(ListBytes(1, 25)));
  EXPECT_TRUE(S().RowText(8).find("BOARD 001") != std::string::npos) << S().Dump();
  EXPECT_TRUE(S().RowText(17).find("BOARD 010") != std::string::npos) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(19)), " Page: 1 of 3");

  // Prev on page 1 does nothing; the bar comes back.
  S().Send("p");
  ASSERT_TRUE(S().WaitForRow(24, "View next page")) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(19)), " Page: 1 of 3");

  S().Send("n");
  ASSERT_TRUE(S().WaitForRow(19, " Page: 2 of 3")) << S().Dump();
  EXPECT_EQ(S().RowText(8).substr(0, 20), U(" \xB3 11    BOARD 011"));
  S().Send("n");
  ASSERT_TRUE(S().WaitForRow(14, " Page: 3 of 3")) << S().Dump();
  EXPECT_EQ(S().RowText(8).substr(0, 20), U(" \xB3 21    BOARD 021"));
  EXPECT_TRUE(S().RowText(12).find("BOARD 025") != std::string::npos) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(15)), "");

  // Next on the last page does nothing: the Goto prompt then finds page 3.
  S().Send("n");
  S().Send("g");
  ASSERT_TRUE(S().WaitForRow(23, "Goto which page? [1-3], 0 to Quit:")) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(14)), " Page: 3 of 3");
  EXPECT_EQ(S().Cell(37, 23).bg, 1);  // the input field, white on blue
  EXPECT_EQ(S().CursorColumn(), 37);

  // 999 is out of range: asked again with an empty field.
  S().Send("999\r");
  ASSERT_TRUE(S().WaitUntil([&] {
    return S().RowText(23).find("999") == std::string::npos && S().RowText(23).find("Goto which page?") == 0;
  })) << S().Dump();
  S().Send("2\r");
  ASSERT_TRUE(S().WaitForRow(19, " Page: 2 of 3")) << S().Dump();
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();

  // 0 gives up: no redraw, the next bar over the prompt.
  S().Send("g");
  ASSERT_TRUE(S().WaitForRow(23, "Goto which page?")) << S().Dump();
  S().Send("0\r");
  ASSERT_TRUE(S().WaitForRow(23, "Command:  Next")) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(19)), " Page: 2 of 3");

  S().Send("p");
  ASSERT_TRUE(S().WaitForRow(19, " Page: 1 of 3")) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(QuitYes());
}

TEST_F(DoorRun, ZoomShowsOneEntryWhole) {
  ASSERT_NO_FATAL_FAILURE(StartWithList(ListBytes(1, 3)));
  S().Send("z");
  ASSERT_TRUE(S().WaitForRow(23, "Zoom-in on which entry? [1-3], 0 to Quit:")) << S().Dump();
  S().Send("2\r");
  ASSERT_TRUE(S().WaitForRow(3, "Zoom Mode (Display Entire Record)")) << S().Dump();

  EXPECT_EQ(Trimmed(S().RowText(2)), std::string(26, ' ') + "DIALDEX v1.01 - By Halvorsk");
  EXPECT_EQ(S().Cell(24, 3).fg, 10);
  EXPECT_EQ(S().RowText(8), Line({{2, "\xB3"}, {4, "2"}, {10, "BOARD 002"}, {38, "(555)010-0002"}, {54, "14.4KBPS"},
                                  {67, "2 MEGS"}, {78, "\xB3"}}));
  EXPECT_EQ(S().Cell(4, 8).fg, 7);
  EXPECT_EQ(S().Cell(10, 8).fg, 11);
  EXPECT_EQ(S().Cell(4, 6).fg, 9);
  EXPECT_EQ(S().Cell(2, 6).fg, 14);
  const std::vector<std::pair<int, std::vector<std::pair<int, std::string>>>> rows = {
      {10, {{10, "Bulletin Board Sysop: "}, {38, "SYSOP 002"}}},
      {11, {{10, "Bulletin Board Location: "}, {38, "TESTVILLE, ON."}}},
      {12, {{10, "Bulletin Board Hours: "}, {38, "24 HOURS"}}},
      {13, {{10, "Primary Network Name: "}, {38, "TESTNET"}}},
      {14, {{10, "Primary Network Number: "}, {38, "1:100/002"}}},
      {15, {{10, "Bulletin Board Software: "}, {38, "TESTBOARD 1.0"}}},
      {17, {{10, "Additional Information about BOARD 002:"}}},
      {18, {{10, "FIRST COMMENT OF 002"}}},
      {19, {{10, "SECOND COMMENT OF 002"}}},
      {21, {{10, "Record Entered By: CALLER 002"}}},
      {9, {}}, {16, {}}, {20, {}}, {22, {}},
  };
  for (auto [row, pieces] : rows) {
    pieces.push_back({2, "\xB3"});
    pieces.push_back({78, "\xB3"});
    EXPECT_EQ(S().RowText(row), Line(pieces)) << row;
  }
  EXPECT_EQ(S().Cell(10, 10).fg, 15);
  EXPECT_EQ(S().Cell(38, 10).fg, 11);
  EXPECT_EQ(S().Cell(29, 21).fg, 11);
  EXPECT_EQ(S().RowText(23), " ╘" + Repeat("═", 24) + "  Press ENTER to continue  " + Repeat("═", 24) + "╛  ");
  EXPECT_EQ(S().Cell(27, 23).bg, 4);
  EXPECT_EQ(S().Cell(29, 23).fg, 15);  // a blank shows no colour of its own: the P of Press
  EXPECT_EQ(S().Cell(54, 23).bg, 0);
  EXPECT_EQ(S().CursorColumn(), 53);
  EXPECT_EQ(S().CursorRow(), 23);

  S().Send("x");  // any key
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  EXPECT_EQ(Trimmed(S().RowText(12)), " Page: 1 of 1");
  ASSERT_NO_FATAL_FAILURE(QuitYes());
}

TEST_F(DoorRun, MissingConfigurationEndsWithItsErrorAfterTheWelcomeKey) {
  Launch();
  ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  ExpectDefaultEntry(ReadFile(dir_ + "/DIALDEX.DAT"));
  S().Send(" ");
  EXPECT_EQ(S().WaitExit(), 2) << S().Dump();
}

TEST_F(DoorRun, TornListFileEndsWithTheReadError) {
  ASSERT_NO_FATAL_FAILURE([&] {
    WriteFile(dir_ + "/dialdex.cfg", kConfig);
    WriteFile(dir_ + "/DIALDEX.DAT", ListBytes(1, 2) + "X");
    Launch();
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  }());
  S().Send(" ");
  EXPECT_EQ(S().WaitExit(), 100) << S().Dump();
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.DAT").size(), 2 * 371u + 1);
}

TEST_F(DoorRun, PrefixIsJoinedAsItStandsAndADirectoryCountsAsTheList) {
  WriteFile(dir_ + "/dialdex.cfg", kConfig);
  // No separator after the prefix: the list is <dir>/LISTSDIALDEX.DAT.
  Launch({dir_ + "/LISTS"});
  ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  ExpectDefaultEntry(ReadFile(dir_ + "/LISTSDIALDEX.DAT"));
  S().Send(" ");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(QuitYes());

  // A directory of that name is taken as existing: nothing is created, and
  // the first load fails on it.
  ASSERT_EQ(mkdir((dir_ + "/SUB/").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/SUB/DIALDEX.DAT").c_str(), 0755), 0);
  Launch({dir_ + "/SUB/"});
  ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  S().Send(" ");
  EXPECT_NE(S().WaitExit(), 0) << S().Dump();
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/SUB/DIALDEX.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(DoorRun, HangingUpEndsTheDoorWithCodeOne) {
  ASSERT_NO_FATAL_FAILURE(StartWithList(ListBytes(1, 12)));
  S().Send("g");
  ASSERT_TRUE(S().WaitForRow(23, "Goto which page?")) << S().Dump();
  S().HangUp();
  EXPECT_EQ(S().WaitExit(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/DIALDEX.DAT"), ListBytes(1, 12));
}

TEST_F(DoorRun, TheWelcomeKeyTakesOneByteOfAnExtendedKey) {
  ASSERT_NO_FATAL_FAILURE([&] {
    WriteFile(dir_ + "/dialdex.cfg", kConfig);
    WriteFile(dir_ + "/DIALDEX.DAT", ListBytes(1, 1));
    Launch();
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  }());
  // Left arrow: its zero dismisses the welcome screen, and its scan code
  // (4Bh, the code of K) reaches the main bar as the letter K: Kill, which
  // refuses the last entry.
  S().Send("\x1b[D");
  ASSERT_TRUE(S().WaitForRow(23, "You may only EDIT this record.  Press Any Key..")) << S().Dump();
  S().Send(" ");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(QuitYes());
}

}  // namespace
}  // namespace dialdex::e2e
