// The List command end to end: the door under a pty with the shipped
// adapters over the real archivers, the caller's side receiving with real
// lrzsz, the archive unpacked with the real tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "e2e/harness/transfer.h"
#include "present_host/host_file_images.h"
#include "support/crlf_text.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"

namespace dialdex::e2e {
namespace {

using test_support::CrlfLines;

namespace fs = std::filesystem;

void Install(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  ::chmod(to.c_str(), 0755);
}

// Runs a shell command; its exit status.
int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char* kBoardName = "THE LONG DISTANCE CALLERS HIDEAWAY BBS";

// The host's files for node 1 of 1 with one caller, logged on now.
void WriteHostFiles(const std::string& dir) {
  present_host::StandInHostFiles files = test_support::CallerLoggedOnNow("HOST\\");
  files.boardName = kBoardName;
  ASSERT_TRUE(present_host::WriteHostFiles(dir, "", files));
}

struct Transfer {
  const char* archiverKey;
  const char* protocolKey;
  const char* protocol;
  const char* archive;               // as made in the list directory
  std::vector<std::string> receiver;  // the caller's program
  const char* unpack;                 // %s: the received file; unpacks into ./out
};

class ListCommandE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(DIALDEX_BIN_DIR "/dosadapt")) << "build the dosadapt target first";
    fs::create_directories(dir_ + "/arc");
    fs::create_directories(dir_ + "/Dsz");
    fs::create_directories(dir_ + "/LISTS");
    fs::create_directories(dir_ + "/HOST");
    ASSERT_NO_FATAL_FAILURE(WriteHostFiles(dir_ + "/HOST"));
    const std::string adapters = DIALDEX_SOURCE_DIR "/adapters/";
    for (const char* name : {"ARJ.EXE", "PKZIP.EXE", "LHA.EXE"}) Install(adapters + name, dir_ + "/arc/" + name);
    Install(adapters + "DSZ.COM", dir_ + "/Dsz/DSZ.COM");
    // Settings as dialdex-config writes them: capitals and DOS separators.
    WriteFile(dir_ + "/DIALDEX.CFG", CrlfLines({"HOST\\", "DSZ\\", "PORT 1 SPEED 38400 HA ON SZ", "PORT 1 SB",
                                                 "PORT 1 SX -K", "ARC\\", "LISTS\\", "(555)", "TOWN, AB.", "100"}));
    std::string dat;
    for (const auto& r : {door::testing::ZuluTime(), door::testing::AlphaCentral(), door::testing::MikesPlace()})
      dat.append(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
    WriteFile(dir_ + "/DIALDEX.DAT", dat);
    // The board's name at its full length, longer than the screens show it.
    expectedText_ = door::testing::Fixture("three.txt");
    const std::string board = "TEST BOARD";
    expectedText_.replace(expectedText_.find(board), board.size(), kBoardName);

    session_ = std::make_unique<PtySession>(LaunchOptions{
        DIALDEX_BIN_DIR "/dialdex", {}, dir_, {{"DIALDEX_DOSADAPT", DIALDEX_BIN_DIR "/dosadapt"}}});
    ASSERT_TRUE(S().WaitForText("Press Any Key")) << S().Dump();
    S().Send("\r");
    ASSERT_TRUE(S().WaitForRow(23, "Quit")) << S().Dump();
    ASSERT_TRUE(S().WaitForRow(25, "ANN CALLER")) << S().Dump();
  }

  PtySession& S() { return *session_; }

  std::array<std::string, 25> Rows() {
    std::array<std::string, 25> rows;
    for (int r = 1; r <= 25; ++r) rows[static_cast<std::size_t>(r - 1)] = S().RowText(r);
    return rows;
  }

  void RunTransfer(const Transfer& t) {
    SCOPED_TRACE(std::string(t.archive) + " by " + t.protocol);
    const auto before = Rows();
    const std::size_t outputBefore = S().Output().size();

    S().Send("l");
    ASSERT_TRUE(S().WaitForRow(23, "Packing Method Selection: ")) << S().Dump();
    S().Send(t.archiverKey);
    ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ")) << S().Dump();
    // The archiver wrote on the terminal; the door has painted over all of it.
    EXPECT_NE(S().Output().find("BBSLIST.TXT", outputBefore), std::string::npos);
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(S().RowText(r), std::string(80, ' ')) << S().Dump();
    EXPECT_FALSE(fs::exists(dir_ + "/LISTS/BBSLIST.TXT"));
    // The archive waits in the door's own directory until the driver is to send it.
    EXPECT_FALSE(fs::exists(dir_ + "/LISTS/" + t.archive));

    S().Send(t.protocolKey);
    ASSERT_TRUE(S().WaitForRow(23, std::string("Begin your ") + t.protocol + " download now..")) << S().Dump();
    EXPECT_EQ(S().Cell(12, 23).fg, 10);

    const test_support::TempDir inboxDir{"e2e"};
    const std::string& inbox = inboxDir.Path();
    const ReceiveResult got = ReceiveOverLine(S(), t.receiver, inbox);
    ASSERT_EQ(got.exitCode, 0) << got.log;

    // Back on the page, drawn whole over whatever the transfer left behind.
    ASSERT_TRUE(S().WaitUntil([&] {
      return S().RowText(23).find("Quit") != std::string::npos && S().RowText(1) == before[0] &&
             S().RowText(25).find("ANN CALLER") != std::string::npos;
    }, 30000)) << S().Dump() << "receiver:\n" << got.log;
    const auto after = Rows();
    for (int r = 1; r <= 22; ++r)
      EXPECT_EQ(after[static_cast<std::size_t>(r - 1)], before[static_cast<std::size_t>(r - 1)])
          << "row " << r << "\n" << S().Dump();
    // The status line as before (its minutes may have moved on).
    EXPECT_EQ(after[24].substr(0, 50), before[24].substr(0, 50)) << S().Dump();
    EXPECT_EQ(S().Cell(1, 25).bg, 1);

    // The caller unpacks what arrived and finds the list.
    std::string received;
    for (const auto& e : fs::directory_iterator(inbox)) received = e.path().filename().string();
    ASSERT_FALSE(received.empty());
    char command[512];
    std::snprintf(command, sizeof command, t.unpack, received.c_str());
    ASSERT_EQ(Shell("cd '" + inbox + "' && mkdir out && " + command + " >/dev/null 2>&1"), 0) << command;
    EXPECT_EQ(ReadFile(inbox + "/out/BBSLIST.TXT"), expectedText_);
  }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::string expectedText_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(ListCommandE2e, EachArchiverAndEachProtocolReachTheCaller) {
  const Transfer transfers[] = {
      {"z", "z", "Zmodem", "BBSLIST.ZIP", {"rz", "-b"}, "unzip -d out %s"},
      {"a", "y", "Ymodem", "BBSLIST.ARJ", {"rb", "-b"}, "arj e -y %s out/"},
      {"l", "x", "Xmodem", "BBSLIST.LZH", {"rx", "-b", "BBSLIST.LZH"}, "lha xw=out %s"},
  };
  for (const auto& t : transfers) RunTransfer(t);
  // Every archive stays in the list directory; the text list never does.
  for (const char* name : {"BBSLIST.ZIP", "BBSLIST.ARJ", "BBSLIST.LZH"})
    EXPECT_TRUE(fs::exists(dir_ + "/LISTS/" + name)) << name;
  EXPECT_FALSE(fs::exists(dir_ + "/LISTS/BBSLIST.TXT"));

  S().Send("q");
  ASSERT_TRUE(S().WaitForRow(23, "Are you sure you want to quit?")) << S().Dump();
  S().Send("y");
  EXPECT_EQ(S().WaitExit(), 0) << S().Dump();
}

// The caller drops the line while the driver waits for the receiver: the
// driver ends with the line, and the door ends as for any hang-up.
TEST_F(ListCommandE2e, HangUpDuringTheTransferEndsTheDoorAsAHangUp) {
  S().Send("l");
  ASSERT_TRUE(S().WaitForRow(23, "Packing Method Selection: ")) << S().Dump();
  S().Send("z");
  ASSERT_TRUE(S().WaitForRow(23, "Transfer Protocol Selection: ")) << S().Dump();
  S().Send("z");
  ASSERT_TRUE(S().WaitForRow(23, "Begin your Zmodem download now..")) << S().Dump();
  S().HangUp();
  EXPECT_EQ(S().WaitExit(20000), 1);
}

// The adapters over stand-ins for Debian's tools that note how they were run.
TEST(Adapters, TranslateTheDoorsTailsForDebiansTools) {
  ASSERT_TRUE(fs::exists(DIALDEX_BIN_DIR "/dosadapt")) << "build the dosadapt target first";
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  fs::create_directories(dir + "/fake");
  fs::create_directories(dir + "/Lists");
  WriteFile(dir + "/Lists/BBSLIST.TXT", "list\r\n");
  for (const char* tool : {"arj", "zip", "lha", "sz", "sb", "sx"}) {
    WriteFile(dir + "/fake/" + tool, std::string("#!/bin/sh\n{ pwd; echo ") + tool +
                                         "; for a in \"$@\"; do echo \"$a\"; done; } > " + dir + "/ran\n");
    ::chmod((dir + "/fake/" + tool).c_str(), 0755);
  }
  const std::string lists = dir + "/Lists";
  struct Case {
    const char* program;
    const char* words;  // as the door splits its tail
    int status;
    std::string ran;          // working directory, tool, arguments
    const char* escape = "";  // what the door says in DIALDEX_ESCAPE_CONTROLS
  } cases[] = {
      {"ARJ.EXE", "A 'C:\\LISTS\\BBSLIST.ARJ' 'c:\\lists\\bbslist.txt'", 0,
       lists + "\narj\na\n-y\n" + lists + "/BBSLIST.ARJ\nBBSLIST.TXT\n"},
      {"PKZIP.EXE", "-ex 'LISTS\\BBSLIST.ZIP' 'LISTS\\BBSLIST.TXT'", 0,
       lists + "\nzip\n" + dir + "/Lists/BBSLIST.ZIP\nBBSLIST.TXT\n"},
      {"LHA.EXE", "A 'LISTS\\NEW.LZH' 'LISTS\\BBSLIST.TXT'", 0,
       lists + "\nlha\na\n" + dir + "/Lists/NEW.LZH\nBBSLIST.TXT\n"},
      {"DSZ.COM", "port 1 speed 38400 handshake both ha on sz 'lists\\bbslist.txt'", 0,
       dir + "\nsz\n-b\n-q\n--\nLists/BBSLIST.TXT\n"},
      {"DSZ.COM", "port 2 sx -k 'lists\\bbslist.txt'", 0,
       dir + "\nsx\n-b\n-q\n-k\n--\nLists/BBSLIST.TXT\n"},
      {"DSZ.COM", "port 1 sb 'lists\\bbslist.txt'", 0, dir + "\nsb\n-b\n-q\n--\nLists/BBSLIST.TXT\n"},
      // lrzsz's own switches, as the sysop writes them (the door passes the
      // line in small letters): those that cannot reach beyond the transfer.
      {"DSZ.COM", "port 1 sz -ek -w 4096 -l 1024 --disable-timeouts --bufsize=auto -s +300 'lists\\bbslist.txt'", 0,
       dir + "\nsz\n-b\n-q\n-e\n-k\n--windowsize=4096\n--framelen=1024\n--disable-timeouts\n--bufsize=auto\n"
       "--stop-at=+300\n--\nLists/BBSLIST.TXT\n"},
      // The door's line may act on control bytes: Zmodem escapes them.
      {"DSZ.COM", "port 1 sz 'lists\\bbslist.txt'", 0, dir + "\nsz\n-b\n-q\n-e\n--\nLists/BBSLIST.TXT\n", "yes"},
      {"DSZ.COM", "port 1 sz 'lists\\bbslist.txt'", 0, dir + "\nsz\n-b\n-q\n--\nLists/BBSLIST.TXT\n", "no"},
      {"DSZ.COM", "port 1 sb 'lists\\bbslist.txt'", 0, dir + "\nsb\n-b\n-q\n--\nLists/BBSLIST.TXT\n", "yes"},
      // Anything that could run a command, name a file, open a connection or
      // remove what was sent, and anything not known: nothing runs.
      {"DSZ.COM", "port 1 sz -c 'rm -rf /' 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz -i id 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz --tcp-client 127.0.0.1:9 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz -eu 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz -m 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz -w 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz --escape=yes 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz 'lists\\bbslist.txt' -u", 2, ""},
      // Nothing to send, or no way to send it: nothing runs.
      {"DSZ.COM", "port 1 rz 'lists\\bbslist.txt'", 2, ""},
      {"DSZ.COM", "port 1 sz 'lists\\missing.zip'", 2, ""},
      {"ARJ.EXE", "X 'LISTS\\BBSLIST.ARJ' 'LISTS\\BBSLIST.TXT'", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.words);
    fs::remove(dir + "/ran");
    const std::string command = "cd '" + dir + "' && PATH='" + dir + "/fake':\"$PATH\" DIALDEX_ESCAPE_CONTROLS=" + c.escape + " DIALDEX_DRIVE_C='" + dir +
                                "' DIALDEX_DOSADAPT='" DIALDEX_BIN_DIR "/dosadapt' '" DIALDEX_SOURCE_DIR
                                "/adapters/" + c.program + "' " + c.words + " 2>/dev/null";
    EXPECT_EQ(Shell(command), c.status);
    EXPECT_EQ(fs::exists(dir + "/ran") ? ReadFile(dir + "/ran") : std::string(), c.ran);
  }
}

// Installed as the adapter notes say, with dosadapt beside the scripts, and
// started with an empty environment (as a host that clears it would leave
// them): the real archivers still make their archives.
TEST(Adapters, PackWithAnEmptyEnvironment) {
  ASSERT_TRUE(fs::exists(DIALDEX_BIN_DIR "/dosadapt")) << "build the dosadapt target first";
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  for (const char* name : {"ARJ.EXE", "PKZIP.EXE", "LHA.EXE"})
    Install(DIALDEX_SOURCE_DIR "/adapters/" + std::string(name), dir + "/" + name);
  Install(DIALDEX_BIN_DIR "/dosadapt", dir + "/dosadapt");
  WriteFile(dir + "/BBSLIST.TXT", "list\r\n");
  const std::pair<const char*, const char*> cases[] = {
      {"ARJ.EXE A BBSLIST.ARJ BBSLIST.TXT", "BBSLIST.ARJ"},
      {"PKZIP.EXE BBSLIST.ZIP BBSLIST.TXT", "BBSLIST.ZIP"},
      {"LHA.EXE A BBSLIST.LZH BBSLIST.TXT", "BBSLIST.LZH"},
  };
  for (const auto& [command, archive] : cases) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Shell("cd '" + dir + "' && /usr/bin/env -i ./" + command + " >/dev/null 2>&1"), 0);
    EXPECT_TRUE(fs::exists(dir + "/" + archive));
  }
}

}  // namespace
}  // namespace dialdex::e2e
