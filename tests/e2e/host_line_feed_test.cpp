// The door under the launcher as a BBS host's stdio door runs it: on a pty,
// with the host turning every LF into CR LF on its way to the caller. Every
// screen of a session must come out as it does without that host, and after
// a child program has written over the screen, the next picture starts from
// a full clear.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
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

namespace fs = std::filesystem;

const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

std::string Boards(int count) {
  std::string bytes;
  for (int i = count; i >= 1; --i) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", i);
    using list::Field;
    const list::BbsRecord r = list::RecordWith({
        {Field::kName, std::string("BOARD ") + num},
        {Field::kPhone, std::string("(555)010-0") + num},
        {Field::kSysop, std::string("SYSOP ") + num},
        {Field::kStorage, std::to_string(i * 7) + " MEGS"},
        {Field::kBaud, i % 2 ? "14.4KBPS" : "2400"},
        {Field::kComment1, std::string("FIRST COMMENT OF ") + num},
        {Field::kLocation, "TESTVILLE, ON."},
    });
    bytes.append(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
  }
  return bytes;
}

// Every cell (glyph, colours, blink) and the cursor; empty when the same.
std::string ScreenDifferences(PtySession& a, PtySession& b) {
  std::string out;
  int listed = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const ScreenCell x = a.Cell(c, r), y = b.Cell(c, r);
      // A blank's foreground and blink show nowhere: the renderer may leave
      // either as it finds cheapest, and pages typed ahead merge differently.
      const bool blank = (x.text == " " || x.text.empty()) && (y.text == " " || y.text.empty());
      if (blank && x.bg == y.bg) continue;
      if (x.text == y.text && x.fg == y.fg && x.bg == y.bg && x.blink == y.blink) continue;
      if (listed++ < 5)
        out += "cell " + std::to_string(c) + "," + std::to_string(r) + ": \"" + x.text + "\" fg " +
               std::to_string(x.fg) + " bg " + std::to_string(x.bg) + " against \"" + y.text + "\" fg " +
               std::to_string(y.fg) + " bg " + std::to_string(y.bg) + "\n";
    }
  }
  if (listed > 5) out += std::to_string(listed - 5) + " more cells differ\n";
  if (a.CursorColumn() != b.CursorColumn() || a.CursorRow() != b.CursorRow())
    out += "cursor " + std::to_string(a.CursorColumn()) + "," + std::to_string(a.CursorRow()) + " against " +
           std::to_string(b.CursorColumn()) + "," + std::to_string(b.CursorRow()) + "\n";
  return out;
}

class HostLineFeeds : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"ARC", "DSZ", "LISTS"}) fs::create_directories(dir_ + "/" + d);
    WriteFile(dir_ + "/DIALDEX.CFG", "\r\n" + dir_ + "/DSZ/\r\nsz\r\nsb\r\nsx\r\n" + dir_ + "/ARC/\r\n" + dir_ +
                                         "/LISTS/\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n");
    WriteFile(dir_ + "/DOOR32.SYS", "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n100\r\n1440\r\n"
                                    "1\r\n3\r\n");
    WriteFile(dir_ + "/DIALDEX.DAT", Boards(25));
    // A Linux terminal on the line, as the screen model reads it, and
    // nothing between that acts on control bytes.
    WriteFile(dir_ + "/dialdex-session.cfg", "line_charset = utf8\nclean_line = yes\n");
  }

  std::unique_ptr<PtySession> Launch(bool crBeforeEveryLf) {
    LaunchOptions options{kSession, {dir_ + "/DOOR32.SYS", "3", dir_}, dir_, {}};
    options.crBeforeEveryLf = crBeforeEveryLf;
    return std::make_unique<PtySession>(options);
  }

  void Executable(const std::string& path, const std::string& script) {
    WriteFile(path, script);
    ::chmod(path.c_str(), 0755);
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

struct Step {
  const char* keys;
  int row;
  const char* shows;  // on that row once the keys have been taken
};

// Welcome, pages, Zoom, Find, Help, the Add form and the closing screen, in
// two sessions side by side: one straight to the screen, one through the
// host's LF conversion. After each step both screens must be the same.
TEST_F(HostLineFeeds, EveryScreenOfASessionIsTheSameThroughAHostThatTurnsLfIntoCrLf) {
  const Step steps[] = {
      {"", 23, "Press Any Key..."},
      {" ", 23, "Command:"},
      {"n", 23, "Command:  Next"},
      {"n", 23, "Command:  Next"},
      {"p", 23, "Command:"},
      {"z", 23, "Zoom-in on which entry?"},
      {"2\r", 3, "Zoom Mode (Display Entire Record)"},
      {"x", 23, "Command:"},
      {"f", 23, "Search Key:"},
      {"n", 23, "Enter partial Name of entry to find:"},
      {"007\r", 23, "Display info for BOARD 007 ?"},
      {"y", 3, "Zoom Mode (Display Entire Record)"},
      {"x", 23, "Command:"},
      {"h", 0, "Press [RETURN]:"},
      {"\r", 0, "Press [RETURN]:"},
      {"\r", 0, "Press [RETURN]:"},
      {"\r", 23, "Command:"},
      {"a", 20, "Enter Bulletin Board Name"},
      {"new board\r111-0001\r", 0, "NEW BOARD"},
      {"\r\r\r\r\r\r\r\r\r\r", 23, "Save Entry?"},
      {"n", 23, "Add another BBS?"},
      {"n", 23, "Command:"},
      {"q", 23, "Are you sure you want to quit?"},
      {"y", 4, "NOTE:"},
  };
  auto straight = Launch(false);
  auto throughHost = Launch(true);
  std::string walked;
  for (const Step& step : steps) {
    walked += std::string(" > ") + step.shows;
    SCOPED_TRACE(walked);
    straight->Send(step.keys);
    throughHost->Send(step.keys);
    auto shown = [&](PtySession& s) {
      return step.row == 0 ? s.WaitForText(step.shows) : s.WaitForRow(step.row, step.shows);
    };
    ASSERT_TRUE(shown(*straight)) << straight->Dump();
    ASSERT_TRUE(shown(*throughHost)) << throughHost->Dump();
    // The same picture, once both have taken all of it.
    const bool same = throughHost->WaitUntil([&] {
      straight->Pump(0);
      return ScreenDifferences(*straight, *throughHost).empty();
    }, 5000);
    ASSERT_TRUE(same) << ScreenDifferences(*straight, *throughHost) << "without the host:\n"
                      << straight->Dump() << "through the host:\n" << throughHost->Dump();
  }
  EXPECT_EQ(straight->WaitExit(), 0);
  EXPECT_EQ(throughHost->WaitExit(), 0);
}

// The archiver and the transfer driver write over the caller's screen; the
// door then cannot know what the caller sees, so what it sends next starts
// with a full clear, and the page comes back exactly as it was, through the
// host's conversion as without it.
TEST_F(HostLineFeeds, AfterAChildProgramTheNextPictureStartsFromAFullClear) {
  Executable(dir_ + "/ARC/PKZIP.EXE",
             "#!/bin/sh\nprintf '\\033[1;44mARCHIVER WAS HERE\\r\\n\\033[12;30Hpacking'\n: > \"$1\"\n");
  Executable(dir_ + "/DSZ/DSZ.COM",
             "#!/bin/sh\nprintf '\\033[0;1;31mrz\\r\\n**B0100\\033[7;7H\\033[44m  DRIVER WAS HERE  '\n");
  for (bool crBeforeEveryLf : {false, true}) {
    SCOPED_TRACE(crBeforeEveryLf ? "through the host" : "straight");
    auto s = Launch(crBeforeEveryLf);
    ASSERT_TRUE(s->WaitForRow(23, "Press Any Key...")) << s->Dump();
    s->Send(" ");
    ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
    std::vector<std::string> page;
    for (int r = 1; r <= 25; ++r) page.push_back(s->RowText(r));
    const int column = s->CursorColumn(), row = s->CursorRow();

    s->Send("l");
    ASSERT_TRUE(s->WaitForRow(23, "Packing Method Selection: ")) << s->Dump();
    s->Send("z");
    ASSERT_TRUE(s->WaitForRow(23, "Transfer Protocol Selection: ")) << s->Dump();
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(s->RowText(r), std::string(80, ' ')) << r << "\n" << s->Dump();
    s->Send("z");
    ASSERT_TRUE(s->WaitUntil([&] {
      return s->Output().find("DRIVER WAS HERE") != std::string::npos && s->RowText(23).find("Command:") == 0;
    })) << s->Dump();
    ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(1) == page[0] && s->CursorRow() == row; })) << s->Dump();

    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s->RowText(r), page[static_cast<std::size_t>(r - 1)]) << r << "\n" << s->Dump();
    EXPECT_EQ(s->CursorColumn(), column);
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(s->Cell(c, 7).bg, 0) << c;
    // The door's first bytes after the driver: colours, then the clear.
    const std::string output = s->Output();
    const std::size_t childEnd = output.find("DRIVER WAS HERE  ") + 17;
    const std::size_t clear = output.find("\x1b[2J", childEnd);
    ASSERT_NE(clear, std::string::npos);
    // The cursor question (pacing) draws nothing and may come first.
    std::string before = output.substr(childEnd, clear - childEnd);
    for (std::size_t q; (q = before.find("\x1b[6n")) != std::string::npos;) before.erase(q, 4);
    EXPECT_TRUE(before.empty() || (before.rfind("\x1b[", 0) == 0 && before.find('m') == before.size() - 1 &&
                                   before.find('\x1b', 1) == std::string::npos))
        << "sent before the clear: " << ::testing::PrintToString(before);
    s->Send("q");
    ASSERT_TRUE(s->WaitForRow(23, "Are you sure you want to quit?")) << s->Dump();
    s->Send("y");
    EXPECT_EQ(s->WaitExit(), 0) << s->Dump();
  }
}

// The caller's receiver goes on sending after the driver has ended (its
// retried greeting, here): none of it is a command, and the page comes back
// once the line is quiet.
TEST_F(HostLineFeeds, WhatTheReceiverSendsAfterTheDriverIsNoCommand) {
  Executable(dir_ + "/ARC/PKZIP.EXE", "#!/bin/sh\n: > \"$1\"\n");
  Executable(dir_ + "/DSZ/DSZ.COM", "#!/bin/sh\nprintf 'DRIVER READY'\nread answer\n: > '" + dir_ + "/ENDED'\n");
  auto s = Launch(false);
  ASSERT_TRUE(s->WaitForRow(23, "Press Any Key...")) << s->Dump();
  s->Send(" ");
  ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
  const std::string page = s->RowText(8);
  s->Send("l");
  ASSERT_TRUE(s->WaitForRow(23, "Packing Method Selection: ")) << s->Dump();
  s->Send("z");
  ASSERT_TRUE(s->WaitForRow(23, "Transfer Protocol Selection: ")) << s->Dump();
  s->Send("z");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Output().find("DRIVER READY") != std::string::npos; })) << s->Dump();
  // The driver ends on its line; the receiver's greeting follows as it goes.
  s->Send("done\n");
  ASSERT_TRUE(s->WaitUntil([&] { return fs::exists(dir_ + "/ENDED"); })) << s->Dump();
  s->Send("**\x18" "B0100000023be50\r\x8a\x11");
  ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(23).find("Command:") == 0 && s->RowText(8) == page; }))
      << s->Dump();
  EXPECT_EQ(s->Output().find("Enter number to"), std::string::npos) << s->Dump();
  s->Send("q");
  ASSERT_TRUE(s->WaitForRow(23, "Are you sure you want to quit?")) << s->Dump();
  s->Send("y");
  EXPECT_EQ(s->WaitExit(), 0) << s->Dump();
}

}  // namespace
}  // namespace dialdex::e2e
