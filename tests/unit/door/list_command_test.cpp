// The List command: the archiver and driver command lines, the order of its
// steps, and what it leaves on screen and on disk.
#include "door/list_command.h"

#include "platform/pc/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "list/text_list.h"
#include "host/console_link.h"
#include "platform/pc/dos_file.h"
#include "unit/door/door_fixture.h"
#include "unit/door/list_records.h"
#include "support/program_settings.h"
#include "door/door_settings.h"

namespace dialdex::door {
namespace {

TEST(ArchiverCommand, ProgramTailAndExtensionForEachChoice) {
  toolkit::DoorConfig empty;
  toolkit::DoorConfig set;
  set.archiverPath = "C:\\ARC\\";
  set.archivedListPath = "D:\\LIST\\";
  struct Case {
    const toolkit::DoorConfig* config;
    int choice;
    ChildCommand command;
    const char* ext;
  } cases[] = {
      {&empty, 1, {"ARJ.EXE", "A BBSLIST.ARJ BBSLIST.TXT"}, "ARJ"},
      {&empty, 2, {"PKZIP.EXE", "BBSLIST.ZIP BBSLIST.TXT"}, "ZIP"},
      {&empty, 3, {"LHA.EXE", "A BBSLIST.LZH BBSLIST.TXT"}, "LZH"},
      // The archiver runs in the command's own directory: the list directory is no part of its tail.
      {&set, 1, {"C:\\ARC\\ARJ.EXE", "A BBSLIST.ARJ BBSLIST.TXT"}, "ARJ"},
      {&set, 2, {"C:\\ARC\\PKZIP.EXE", "BBSLIST.ZIP BBSLIST.TXT"}, "ZIP"},
      {&set, 3, {"C:\\ARC\\LHA.EXE", "A BBSLIST.LZH BBSLIST.TXT"}, "LZH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.program);
    const ArchiverChoice got = ArchiverCommand(c.choice, *c.config);
    EXPECT_EQ(got.command, c.command);
    EXPECT_EQ(got.archiveExt, c.ext);
  }
}

TEST(DriverCommand, FirstDriverFoundWithTheLowerCasedCommandLine) {
  toolkit::DoorConfig config;
  config.xmodemCmdLine = "PORT 1 SX -K";
  config.ymodemCmdLine = "SB";
  config.zmodemCmdLine = "Port 2 Speed 38400 HA ON SZ -M _\xC4#!";
  config.archivedListPath = "E:\\OUT\\";
  std::set<std::string> present;
  auto exists = [&](std::string_view name) { return present.count(std::string(name)) != 0; };

  EXPECT_EQ(DriverCommand(3, config, "ZIP", exists), std::nullopt);

  present = {"DSZ.COM", "DSZ.EXE", "GSZ.EXE"};
  EXPECT_EQ(DriverCommand(1, config, "ARJ", exists),
            (ChildCommand{"DSZ.COM", "port 1 sx -k E:\\OUT\\BBSLIST.ARJ"}));
  EXPECT_EQ(DriverCommand(2, config, "LZH", exists), (ChildCommand{"DSZ.COM", "sb E:\\OUT\\BBSLIST.LZH"}));
  // Letters A-Z only: digits, blanks, punctuation and high bytes stay.
  EXPECT_EQ(DriverCommand(3, config, "ZIP", exists),
            (ChildCommand{"DSZ.COM", "port 2 speed 38400 ha on sz -m _\xC4#! E:\\OUT\\BBSLIST.ZIP"}));

  config.protocolPath = "C:\\DSZ\\";
  present = {"C:\\DSZ\\GSZ.EXE", "C:\\DSZ\\DSZ.EXE"};
  EXPECT_EQ(DriverCommand(2, config, "ZIP", exists)->program, "C:\\DSZ\\DSZ.EXE");
  present = {"C:\\DSZ\\GSZ.EXE", "C:\\DSZ\\DSZ.COM"};
  EXPECT_EQ(DriverCommand(2, config, "ZIP", exists)->program, "C:\\DSZ\\DSZ.COM");
  present = {"C:\\DSZ\\GSZ.EXE"};
  EXPECT_EQ(DriverCommand(2, config, "ZIP", exists)->program, "C:\\DSZ\\GSZ.EXE");
}

TEST(ListBars, SetUpAsTheDoorsOtherBars) {
  const auto packing = PackingBarSetup();
  EXPECT_EQ(packing.commandText, "Arj Zip Lha");
  EXPECT_EQ(packing.descriptionText, "Pack_list_using_ARJ Pack_list_using_ZIP Pack_list_using_LHA");
  EXPECT_EQ(packing.prompt, "Packing Method Selection: ");
  const auto protocol = ProtocolBarSetup();
  EXPECT_EQ(protocol.commandText, "Xmodem Ymodem Zmodem");
  EXPECT_EQ(protocol.descriptionText, "Send_list_using_Xmodem Send_list_using_Ymodem Send_list_using_Zmodem");
  EXPECT_EQ(protocol.prompt, "Transfer Protocol Selection: ");
  for (const auto& s : {packing, protocol}) {
    EXPECT_EQ(s.itemCount, 3);
    EXPECT_EQ(s.row, 23);
    EXPECT_EQ((std::vector<int>{s.normalFg, s.normalBg, s.hotFg, s.selectedFg, s.selectedBg}),
              (std::vector<int>{15, 0, 10, 15, 1}));
  }
}

// What each child would have been started with, and what the door had done
// by then.
struct Started {
  std::string path, tail;
  int workDir = -1;
  bool textListPresent = false;  // in the work directory
  std::string textList;
  std::vector<std::string> listDir;  // the files in the list directory
  std::string row23;
  int row23Fg11 = -1;  // colour of the protocol's name
  bool hostInPath = false;  // a host carried the console while the child ran
};

class RecordingRunner : public ChildRunner {
 public:
  RecordingRunner(const platform::Crt& crt, std::string listDir) : crt_(crt), listDir_(std::move(listDir)) {}
  int Run(std::string_view path, std::string_view tail, int workDir) override {
    Started s;
    s.path = path;
    s.tail = tail;
    s.workDir = workDir;
    if (workDir >= 0) workDir_ = workDir;
    const std::string work = "/proc/self/fd/" + std::to_string(workDir_) + "/";
    s.textListPresent = workDir_ >= 0 && std::filesystem::exists(work + "BBSLIST.TXT");
    if (s.textListPresent) s.textList = testing::ReadFile(work + "BBSLIST.TXT");
    for (const auto& e : std::filesystem::directory_iterator(listDir_))
      if (!e.is_directory()) s.listDir.push_back(e.path().filename());
    std::sort(s.listDir.begin(), s.listDir.end());
    for (int c = 1; c <= 80; ++c) s.row23 += static_cast<char>(crt_.Screen().At(c, 23).ch);
    while (!s.row23.empty() && s.row23.back() == ' ') s.row23.pop_back();
    s.row23Fg11 = crt_.Screen().At(12, 23).attr & 0x0F;
    s.hostInPath = console != nullptr && console->InPath();
    started.push_back(s);
    // An archiver that works makes the archive its tail names before the
    // text list, where it runs.
    if (workDir >= 0 && s.textListPresent && makeArchive) {
      const std::string t(tail);
      const std::size_t last = t.rfind(' ');
      const std::size_t before = t.rfind(' ', last - 1);
      const std::size_t from = before == std::string::npos ? 0 : before + 1;
      testing::WriteFile(work + t.substr(from, last - from), "archive");
    }
    if (onRun) onRun();
    return exitStatus;
  }
  bool makeArchive = true;
  int exitStatus = 0;
  std::vector<Started> started;
  std::function<void()> onRun;
  int WorkDir() const { return workDir_; }
  const host::ConsoleLink* console = nullptr;

 private:
  const platform::Crt& crt_;
  std::string listDir_;
  int workDir_ = -1;  // the archiver's
};

class ListCommandTest : public testing::DoorFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(temp.Prefix() + "LISTS");
    std::filesystem::create_directory(temp.Prefix() + "DSZ");
    config.archiverPath = "ARC\\";
    config.archivedListPath = temp.Prefix() + "lists\\";
    config.protocolPath = temp.Prefix() + "dsz\\";
    config.xmodemCmdLine = "SX";
    config.ymodemCmdLine = "SB";
    config.zmodemCmdLine = "PORT 1 SZ";
    WriteRecords({testing::NorthernLights()});
    crt.Window(1, 1, 80, 24);
  }
  std::string TextPath() const { return temp.Prefix() + "LISTS/BBSLIST.TXT"; }
  void Touch(const std::string& relative) { testing::WriteFile(temp.Prefix() + relative, ""); }

  RecordingRunner runner{crt, temp.Prefix() + "LISTS"};
};

TEST_F(ListCommandTest, ZipThenZmodemPacksDeletesAndSends) {
  Touch("DSZ/GSZ.EXE");
  Touch("DSZ/DSZ.COM");
  Type("ZZ");
  RunListCommand(ctx, runner);

  ASSERT_EQ(runner.started.size(), 2u);
  const Started& archiver = runner.started[0];
  EXPECT_EQ(archiver.path, "ARC\\PKZIP.EXE");
  EXPECT_EQ(archiver.tail, "BBSLIST.ZIP BBSLIST.TXT");
  EXPECT_GE(archiver.workDir, 0);
  ASSERT_TRUE(archiver.textListPresent);
  // Nothing of the command's own is to be seen in the list directory yet.
  EXPECT_EQ(archiver.listDir, (std::vector<std::string>{"BBSLIST.LCK"}));
  std::string expected = testing::Fixture("one.txt");
  const std::string board = "TEST BOARD BBS";
  expected.replace(expected.find(board), board.size(), " BBS");  // no host: empty board name
  EXPECT_EQ(archiver.textList, expected);
  EXPECT_EQ(archiver.row23, "");  // rows 1-24 cleared for the archiver

  const Started& driver = runner.started[1];
  EXPECT_EQ(driver.path, config.protocolPath + "DSZ.COM");
  EXPECT_EQ(driver.tail, "port 1 sz " + config.archivedListPath + "BBSLIST.ZIP");
  EXPECT_EQ(driver.workDir, -1);
  EXPECT_FALSE(driver.textListPresent);  // only the archive is ever sent
  EXPECT_EQ(driver.listDir, (std::vector<std::string>{"BBSLIST.LCK", "BBSLIST.ZIP"}));
  EXPECT_EQ(driver.row23, "Begin your Zmodem download now..");
  EXPECT_EQ(driver.row23Fg11, 10);

  // The end of the command: row 23 cleared, window rows 1-24, white on black.
  EXPECT_TRUE(RowBlank(23)) << Dump();
  EXPECT_EQ(crt.WindowBottom(), 24);
  EXPECT_EQ(crt.TextAttr(), 0x0F);
  EXPECT_FALSE(std::filesystem::exists(TextPath()));
  EXPECT_EQ(testing::ReadFile(temp.Prefix() + "LISTS/BBSLIST.ZIP"), "archive");
  // The work directory went with the command.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Prefix() + "LISTS"), {}), 2);
}

TEST_F(ListCommandTest, EachArchiverAndProtocolByItsKey) {
  Touch("DSZ/DSZ.EXE");
  struct Case {
    const char* keys;
    const char* archiver;
    const char* cmdLine;
    const char* archive;
    const char* message;
  } cases[] = {
      {"AX", "ARC\\ARJ.EXE", "sx ", "BBSLIST.ARJ", "Begin your Xmodem download now.."},
      {"LY", "ARC\\LHA.EXE", "sb ", "BBSLIST.LZH", "Begin your Ymodem download now.."},
      {"zz", "ARC\\PKZIP.EXE", "port 1 sz ", "BBSLIST.ZIP", "Begin your Zmodem download now.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    runner.started.clear();
    Type(c.keys);
    RunListCommand(ctx, runner);
    ASSERT_EQ(runner.started.size(), 2u);
    EXPECT_EQ(runner.started[0].path, c.archiver);
    EXPECT_EQ(runner.started[1].tail, c.cmdLine + config.archivedListPath + c.archive);
    EXPECT_EQ(runner.started[1].row23, c.message);
  }
}

TEST_F(ListCommandTest, NoDriverFoundRunsNothingAndSaysNothing) {
  Touch("DSZ/SZ.EXE");  // not one of the three names
  Type("AZ");
  RunListCommand(ctx, runner);
  ASSERT_EQ(runner.started.size(), 1u);
  EXPECT_EQ(runner.started[0].path, "ARC\\ARJ.EXE");
  for (int row = 1; row <= 24; ++row) EXPECT_TRUE(RowBlank(row)) << Dump();
}

TEST_F(ListCommandTest, CallersTextNeverReachesACommandLine) {
  list::BbsRecord hostile = testing::NorthernLights();
  hostile.name.Assign("X; rm -rf ~ `id` $(id) |&");
  hostile.comment1.Assign("  BBSLIST.TXT \"a b\" 'c' > /etc/passwd \\ C:\\");
  hostile.enteredBy.Assign("-rf --command sh");
  WriteRecords({hostile, hostile});
  Touch("DSZ/DSZ.COM");
  Type("LZ");
  RunListCommand(ctx, runner);
  ASSERT_EQ(runner.started.size(), 2u);
  EXPECT_EQ(runner.started[0].tail, "A BBSLIST.LZH BBSLIST.TXT");
  EXPECT_EQ(runner.started[1].tail, "port 1 sz " + config.archivedListPath + "BBSLIST.LZH");
  // The text went into the list file, and nowhere else.
  EXPECT_NE(runner.started[0].textList.find("BBS Name: X; rm -rf ~ `id` $(id) |&\r\n"), std::string::npos);
}

TEST_F(ListCommandTest, TextListGoneBeforeDeletionEndsTheDoor) {
  Touch("DSZ/DSZ.COM");
  runner.onRun = [&] { ::unlinkat(runner.WorkDir(), "BBSLIST.TXT", 0); };
  Type("ZZ");
  EXPECT_EQ(ExitCodeOf([&] { RunListCommand(ctx, runner); }), 2);
  EXPECT_EQ(runner.started.size(), 1u);  // no driver after the failure
}

// The work directory, BBSLIST.TXT with it, goes on every way out.
TEST_F(ListCommandTest, WorkDirectoryGoesOnEveryWayOut) {
  Touch("DSZ/DSZ.COM");
  struct Case {
    const char* what;
    const char* keys;
    int status;   // the archiver's
    int haltAt;   // the child (from 1) that sees the caller hang up; 0: none
    int exitCode;
  } cases[] = {
      {"sent", "ZZ", 0, 0, -1},
      {"archiver failed", "Z ", 3, 0, -1},
      {"hang-up in the archiver", "Z", 0, 1, 1},
      {"hang-up in the driver", "ZZ", 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runner.started.clear();
    runner.exitStatus = c.status;
    runner.onRun = [&] {
      if (static_cast<int>(runner.started.size()) == c.haltAt) platform::Halt(1);
    };
    Type(c.keys);
    EXPECT_EQ(ExitCodeOf([&] { RunListCommand(ctx, runner); }), c.exitCode);
    for (const auto& e : std::filesystem::directory_iterator(temp.Prefix() + "LISTS"))
      EXPECT_FALSE(e.is_directory()) << e.path();
    EXPECT_FALSE(std::filesystem::exists(TextPath()));
  }
}

// A node whose host carries the console: the host steps out of the console
// path around the driver, never around an archiver.
TEST_F(ListCommandTest, HostStepsAsideAroundTheDriverOnly) {
  host::ConsoleLink console;
  console.CarryConsole(crt);
  host::HostSession hostedSession{crt, hostOptions, nullptr, &console};
  DoorContext hosted{crt, temp.Prefix(), config, list, hostedSession};
  runner.console = &console;
  Touch("DSZ/DSZ.COM");
  Type("AZ");
  RunListCommand(hosted, runner);

  ASSERT_EQ(runner.started.size(), 2u);
  EXPECT_TRUE(runner.started[0].hostInPath);   // the archiver
  EXPECT_FALSE(runner.started[1].hostInPath);  // the driver has the line to itself
  EXPECT_TRUE(console.InPath());
}

// What the caller's line is, as a test says it.
struct LineOfKind : platform::TerminalHandOver {
  LineOfKind(bool clean, bool utf8) : clean_(clean), utf8_(utf8) {}
  void Suspend() override {}
  void Resume() override {}
  bool EightBitClean() const override { return clean_; }
  bool Utf8Terminal() const override { return utf8_; }
  bool clean_, utf8_;
};

void SetOrClear(const char* name, const char* value) {
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

TEST(TransferLine, FromTheLineTheTerminalAndWhatSysopAndHostSay) {
  struct Case {
    bool clean, utf8, noTerminal;
    const char* sysopClean;  // DIALDEX_CLEAN_LINE
    const char* hostRecodes;  // DIALDEX_LINE_RECODES
    TransferLine line;
  } cases[] = {
      {true, false, false, nullptr, nullptr, TransferLine::kClean},   // the door's own telnet
      {true, true, false, nullptr, nullptr, TransferLine::kClean},    // a UTF-8 screen, the driver's bytes as sent
      {false, false, false, nullptr, nullptr, TransferLine::kEscaped},  // a pty: a host, telnetd
      {false, false, true, nullptr, nullptr, TransferLine::kEscaped},
      {false, false, false, "yes", nullptr, TransferLine::kClean},
      {false, false, false, "YES", nullptr, TransferLine::kEscaped},  // only "yes" turns it on
      {false, true, false, nullptr, nullptr, TransferLine::kRecoded},  // a UTF-8 terminal behind a pty
      {false, true, false, "yes", nullptr, TransferLine::kClean},
      {false, false, false, nullptr, "yes", TransferLine::kRecoded},
      {true, false, false, "yes", "yes", TransferLine::kRecoded},     // the host knows what it does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    SetOrClear("DIALDEX_CLEAN_LINE", c.sysopClean);
    SetOrClear("DIALDEX_LINE_RECODES", c.hostRecodes);
    const LineOfKind line(c.clean, c.utf8);
    EXPECT_EQ(TransferLineOf(c.noTerminal ? nullptr : &line, ReadDoorSettings(dialdex::test_support::Getenv).switches), c.line);
  }
  ::unsetenv("DIALDEX_CLEAN_LINE");
  ::unsetenv("DIALDEX_LINE_RECODES");
}

// A caller whose line re-encodes is told on the transfer row, once the
// protocol is chosen; no driver runs, and the sysop log says why.
TEST_F(ListCommandTest, ARecodingLineIsToldAndNothingIsSent) {
  const std::string log = temp.Prefix() + "DIALDEX.LOG";
  ASSERT_EQ(setenv("DIALDEX_LOG", log.c_str(), 1), 0);
  dialdex::test_support::ReloadPcSettings();
  Touch("DSZ/DSZ.COM");
  LineOfKind utf8Pty(false, true);
  ctx.terminal = &utf8Pty;
  Type("ZZ");  // and no key for the message: the script ends there
  EXPECT_EQ(ExitCodeOf([&] { RunListCommand(ctx, runner); }), 1);
  unsetenv("DIALDEX_LOG");
  dialdex::test_support::ReloadPcSettings();
  ASSERT_EQ(runner.started.size(), 1u) << "the archiver only";
  EXPECT_EQ(RowTrimmed(23), std::string(kBinaryLineText)) << Dump();
  EXPECT_NE(testing::ReadFile(log).find("the list was not sent by Zmodem: the caller's line re-encodes bytes"),
            std::string::npos)
      << testing::ReadFile(log);
  ctx.terminal = nullptr;
}

// The door's own runner over real programs. An archiver that is missing,
// fails, or makes no archive leaves nothing to send: the caller is told, the
// stale archive of that name is gone, and no driver runs.
TEST_F(ListCommandTest, FailedArchiverSendsNothing) {
  const std::string log = temp.Prefix() + "driver.log";
  testing::WriteFile(temp.Prefix() + "DSZ/dsz.com", "#!/bin/sh\necho RAN > '" + log + "'\n");
  ::chmod((temp.Prefix() + "DSZ/dsz.com").c_str(), 0755);
  std::filesystem::create_directory(temp.Prefix() + "ARC");
  struct Case {
    const char* what;
    const char* script;  // the archiver; empty: none there
  } cases[] = {{"missing", nullptr}, {"exit status 3", "#!/bin/sh\nexit 3\n"}, {"no archive", "#!/bin/sh\nexit 0\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(temp.Prefix() + "ARC/ARJ.EXE");
    if (c.script) {
      testing::WriteFile(temp.Prefix() + "ARC/ARJ.EXE", c.script);
      ::chmod((temp.Prefix() + "ARC/ARJ.EXE").c_str(), 0755);
    }
    config.archiverPath = temp.Prefix() + "ARC\\";
    testing::WriteFile(temp.Prefix() + "LISTS/BBSLIST.ARJ", "stale");
    Type("A ");
    RunListCommand(ctx);
    EXPECT_FALSE(std::filesystem::exists(TextPath()));
    EXPECT_FALSE(std::filesystem::exists(temp.Prefix() + "LISTS/BBSLIST.ARJ"));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_TRUE(RowBlank(23)) << Dump();
  }
}

}  // namespace
}  // namespace dialdex::door

namespace dialdex::door {
namespace {

// A set-up mistake in the list directory keeps the caller on the board:
// nothing runs, the caller reads why in general, the sysop in the log.
TEST_F(ListCommandTest, AMissingListDirectoryIsNotPackedAndTheCallerStays) {
  const std::string log = temp.Prefix() + "DIALDEX.LOG";
  ASSERT_EQ(setenv("DIALDEX_LOG", log.c_str(), 1), 0);
  dialdex::test_support::ReloadPcSettings();
  config.archivedListPath = temp.Prefix() + "gone\\";
  Type(" ");
  EXPECT_EQ(ExitCodeOf([&] { RunListCommand(ctx, runner); }), -1) << "the command returns";
  unsetenv("DIALDEX_LOG");
  dialdex::test_support::ReloadPcSettings();
  EXPECT_TRUE(runner.started.empty());
  EXPECT_TRUE(keys.Empty()) << "the key that dismissed the message";
  std::ifstream in(log);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("the list could not be packed: the archived list directory " + temp.Prefix() +
                      "gone\\ cannot be used: path not found"),
            std::string::npos)
      << text;
  EXPECT_FALSE(std::filesystem::exists(temp.Prefix() + "gone"));
}

}  // namespace
}  // namespace dialdex::door
