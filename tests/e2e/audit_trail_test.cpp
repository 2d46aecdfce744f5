// The sysop log as the account of a session: a line for each change to the
// list and each refusal, naming the caller and where they call from, a line
// for the download, and the session's end with its reason in words.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "e2e/harness/one_entry_board.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using list::BbsRecord;
using list::kBbsRecordSize;

// Plays whole calls against a board with one entry, ZULU BOARD, and then compares the lines in
// DIALDEX.LOG with what was done. Call writes the drop file and settings and starts the door, so
// it must come before S(), ToCommands or Key. ToCommands passes the opening page, and Key sends
// keys and waits for the screen's answer, which keeps the typing in step with the door. Some tests
// also run the dialdex-list tool on the same directory, since it writes to the same log.
const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";
// The name is the alias in the drop file, and the address is the REMOTE_ADDR that Call hands over
// in the settings; a change to either there must be matched here.
const std::string kBy = "by \"ANN CALLER\" from 192.0.2.7";

// The log's events (after "node 4 dialdex: ") in order.
std::vector<std::string> DoorEvents(const std::string& log) {
  std::vector<std::string> events;
  const std::string mark = " node 4 dialdex: ";
  // Cuts away everything up to and including the mark, so times never enter a comparison. Lines
  // from the tool say "dialdex-list: " instead, so they do not match and are not counted as events
  // of the door.
  for (const std::string& line : LinesWith(log, mark)) events.push_back(line.substr(line.find(mark) + mark.size()));
  return events;
}

class AuditTrail : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteOneEntryBoard(dir_);
  }
  // Each call rewrites both files and replaces session_, so a test may call several times, once
  // the earlier door has ended. The settings text is appended to the file as it stands, so each
  // setting in it needs its own line end.
  void Call(int minutesLeft = 60, int idleMinutes = 0, int emulation = 1, const std::string& settings = "") {
    WriteFile(dir_ + "/DOOR32.SYS", "0\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n10\r\n" +
                                        std::to_string(minutesLeft) + "\r\n" + std::to_string(emulation) + "\r\n4\r\n");
    // A minute is 1000 ms here: the default 60 minutes give a test about 60 real seconds, and an
    // idle limit of 1 ends the call after one second without a key.
    WriteFile(dir_ + "/dialdex-session.cfg",
              "idle_minutes = " + std::to_string(idleMinutes) + "\nclean_line = yes\n" +
                  TestClockDoorSetting(dir_, 1000, "REMOTE_ADDR=192.0.2.7") + settings);
    session_ = std::make_unique<PtySession>(LaunchOptions{
        kSession,
        {dir_ + "/DOOR32.SYS", "4", dir_},
        dir_,
        {}});
  }
  // A failed ASSERT in a helper leaves only the helper, which is why the tests wrap this and Key
  // in ASSERT_NO_FATAL_FAILURE.
  void ToCommands() {
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  // Waits for the text on one given row, so the next keys are not sent before the door has reached
  // that prompt.
  void Key(const std::string& keys, int row, const std::string& shown) {
    S().Send(keys);
    ASSERT_TRUE(S().WaitForRow(row, shown)) << S().Dump();
  }
  // A log that does not exist yet reads as empty, so a test can print or search it at any point.
  std::string Log() const { return fs::exists(dir_ + "/DIALDEX.LOG") ? ReadFile(dir_ + "/DIALDEX.LOG") : ""; }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(AuditTrail, EachChangeRefusalAndDownloadIsOneLineWithTheCallerAndAddress) {
  // An archiver and a driver that stand in for the real ones.
  WriteFile(dir_ + "/ARJ.EXE", "#!/bin/sh\ncp \"$3\" \"$2\"\n");
  // Status 3 is chosen to turn up again in the log's line about the failed download.
  WriteFile(dir_ + "/DSZ.COM", "#!/bin/sh\nexit 3\n");
  ::chmod((dir_ + "/ARJ.EXE").c_str(), 0755);
  ::chmod((dir_ + "/DSZ.COM").c_str(), 0755);
  Call();
  ASSERT_NO_FATAL_FAILURE(ToCommands());
  // Ends the name, fills in the phone, then sends ten Enters for the ten fields after it: twelve
  // in all, the length of the form.
  const std::string form = "\r111-1111\r" + std::string(10, '\r');
  ASSERT_NO_FATAL_FAILURE(Key("A", 20, "Enter Bulletin Board Name"));
  ASSERT_NO_FATAL_FAILURE(Key("alpha board" + form, 23, "Save Entry?"));
  ASSERT_NO_FATAL_FAILURE(Key("Y", 23, "Add another BBS?"));
  ASSERT_NO_FATAL_FAILURE(Key("Y", 20, "Enter Bulletin Board Name"));
  // The same board again, in capitals. This refusal is logged at once, while the add before it is
  // logged only when the caller leaves Add, so the refusal comes first in the expected events.
  ASSERT_NO_FATAL_FAILURE(Key("ALPHA BOARD" + form, 24, "That BBS is already on file."));
  ASSERT_NO_FATAL_FAILURE(Key(" ", 23, "Add another BBS?"));
  ASSERT_NO_FATAL_FAILURE(Key("N", 23, "Command:"));
  // Entry 1 is ALPHA BOARD, the caller's own: the hours change.
  ASSERT_NO_FATAL_FAILURE(Key("E", 23, "Enter number to edit [1-2], 0 to Quit:"));
  S().Send("1\r");
  ASSERT_TRUE(S().WaitForText("Edit Entry Mode")) << S().Dump();
  // Seven Enters pass fields 0 to 6, the text goes into field 7, the hours, its Enter ends that
  // field, and four more pass fields 8 to 11.
  ASSERT_NO_FATAL_FAILURE(Key(std::string(7, '\r') + "24 hours\r\r\r\r\r", 23, "Save changes?"));
  ASSERT_NO_FATAL_FAILURE(Key("Y", 23, "Command:"));
  ASSERT_NO_FATAL_FAILURE(Key("K", 23, "Enter Number to KILL [1-2], 0 to Quit:"));
  // Entry 2 is ZULU BOARD, which this caller did not enter, so the door refuses before it asks for
  // any confirmation.
  ASSERT_NO_FATAL_FAILURE(Key("2\r", 23, "You are not permitted to KILL this entry."));
  ASSERT_NO_FATAL_FAILURE(Key(" ", 23, "Command:"));
  ASSERT_NO_FATAL_FAILURE(Key("K", 23, "Enter Number to KILL [1-2], 0 to Quit:"));
  ASSERT_NO_FATAL_FAILURE(Key("1\r", 23, "Are you sure?"));
  ASSERT_NO_FATAL_FAILURE(Key("Y", 23, "Command:"));
  ASSERT_NO_FATAL_FAILURE(Key("L", 23, "Packing Method Selection: "));
  ASSERT_NO_FATAL_FAILURE(Key("A", 23, "Transfer Protocol Selection: "));
  S().Send("Z");
  // The driver fails, yet the caller is back at the menu and the session goes on to a normal quit
  // with code 0.
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(Key("Q", 23, "Are you sure you want to quit?"));
  S().Send("Y");
  EXPECT_EQ(S().WaitExit(), 0) << S().Dump();

  const std::vector<std::string> events = DoorEvents(Log());
  const std::string alpha = "\"ALPHA BOARD\" ((555)111-1111)";
  const std::vector<std::string> expected = {
      "refused add of " + alpha + " " + kBy + ": already on file",
      "add " + alpha + " " + kBy,  // written when the caller has done
      "edit " + alpha + " " + kBy + ": hours \"\" -> \"24 HOURS\"",
      "refused kill of \"ZULU BOARD\" ((555)010-0009) " + kBy + ": not the enterer or sysop, and no sufficient access",
      "kill " + alpha + " " + kBy,
  };
  // Two more than the expected five: the download and the session's end. This must hold before the
  // indexing below.
  ASSERT_GE(events.size(), expected.size() + 2) << Log();
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(events[k], expected[k]) << Log();
  // A failed download is one line in words: no second line from the driver's end.
  EXPECT_EQ(events[expected.size()],
            "download of BBSLIST.ARJ by Zmodem failed: the transfer program ended with status 3 (its log may say "
            "why); asked " + kBy)
      << Log();
  EXPECT_EQ(Log().find("child "), std::string::npos) << Log();
  // rfind with position 0 matches only at the start of the line, so text may follow the caller's
  // address.
  EXPECT_EQ(events.back().rfind("session end: exit code 0, 0 minutes used, quit " + kBy, 0), 0u) << Log();
}

// Every change in the log, field by field: an Add with its address, an Edit
// of each field and of the address (each naming only what changed), a failed
// download in words, and the tool's import --update.
TEST_F(AuditTrail, TheLogNamesEveryChangeFieldByField) {
  WriteFile(dir_ + "/PKZIP.EXE", "#!/bin/sh\ncp \"$2\" \"$1\"\n");
  // The log must give 128 as a plain status, just as it does a small one like 3.
  WriteFile(dir_ + "/DSZ.COM", "#!/bin/sh\nexit 128\n");
  ::chmod((dir_ + "/PKZIP.EXE").c_str(), 0755);
  ::chmod((dir_ + "/DSZ.COM").c_str(), 0755);
  WriteFile(dir_ + "/DIALDEX.LOG", "");
  Call(60, 0, 1, "ask_address = yes\n");
  ASSERT_NO_FATAL_FAILURE(ToCommands());
  ASSERT_NO_FATAL_FAILURE(Key("A", 20, "Enter Bulletin Board Name"));
  // With ask_address on, the twelfth Enter leads to the address prompt instead of "Save Entry?".
  // The short phone is stored as "(555)111".
  ASSERT_NO_FATAL_FAILURE(Key("alpha\r111\r" + std::string(10, '\r'), 23, "Internet Address"));
  ASSERT_NO_FATAL_FAILURE(Key("alpha.example:2323\r", 23, "Save Entry?"));
  ASSERT_NO_FATAL_FAILURE(Key("Y", 23, "Add another BBS?"));
  ASSERT_NO_FATAL_FAILURE(Key("N", 23, "Command:"));

  // Each edit types a 9 after one field's text (the form's order), or after
  // the address; each line names that change alone.
  struct Edit {
    int field;  // 0-11 the form's fields, 12 the address
    std::string logged;
  };
  // The edits are made one after another on the same entry and nothing is undone between them, so
  // each old value is what the entry holds by then. The order also fixes the order of the expected
  // lines.
  const std::vector<Edit> edits = {
      {0, "name \"ALPHA\" -> \"ALPHA9\""},
      {1, "phone \"(555)111\" -> \"(555)1119\""},
      {2, "baud \"\" -> \"9\""},
      {3, "storage \"\" -> \"9\""},
      {4, "sysop \"\" -> \"9\""},
      {5, "software \"\" -> \"9\""},
      {6, "location \"TESTVILLE, ON.\" -> \"TESTVILLE, ON.9\""},
      {7, "hours \"\" -> \"9\""},
      {8, "network \"\" -> \"9\""},
      {9, "netNumber \"\" -> \"9\""},
      {10, "comment1 \"\" -> \"9\""},
      {11, "comment2 \"\" -> \"9\""},
      {12, "address \"telnet://alpha.example:2323\" -> \"telnet://alpha.example:23239\""},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.logged);
    ASSERT_NO_FATAL_FAILURE(Key("E", 23, "Enter number to edit [1-2], 0 to Quit:"));
    // The edited board stays entry 1 throughout, since ALPHA and later ALPHA9 are both listed
    // ahead of ZULU BOARD.
    ASSERT_NO_FATAL_FAILURE(Key("1\r", 3, "Edit Entry Mode"));
    std::string keys;
    // For field 1 this gives an Enter, then "9" and Enter, then ten Enters. For field 12 it gives
    // twelve bare Enters, and the 9 is typed at the address prompt instead.
    for (int f = 0; f < 12; ++f) keys += (f == e.field ? "9\r" : "\r");
    ASSERT_NO_FATAL_FAILURE(Key(keys, 23, "Internet Address"));
    ASSERT_NO_FATAL_FAILURE(Key(e.field == 12 ? "9\r" : "\r", 23, "Save changes?"));
    ASSERT_NO_FATAL_FAILURE(Key("Y", 23, "Command:"));
  }
  ASSERT_NO_FATAL_FAILURE(Key("L", 23, "Packing Method Selection: "));
  ASSERT_NO_FATAL_FAILURE(Key("Z", 23, "Transfer Protocol Selection: "));
  ASSERT_NO_FATAL_FAILURE(Key("Z", 23, "Command:"));
  ASSERT_NO_FATAL_FAILURE(Key("Q", 23, "Are you sure you want to quit?"));
  S().Send("Y");
  ASSERT_EQ(S().WaitExit(), 0) << S().Dump();

  // A board that came in by an import, then an update of it from a file.
  const std::string tool = "'" DIALDEX_BIN_DIR "/dialdex-list' import ";
  WriteFile(dir_ + "/one.json", R"([{"name": "IMPORTED", "phone": "(555)010-4444", "address": "telnet://old.example"}])");
  // No phone is given: the entry is found by its name and keeps its phone, and the log names only
  // the hours and the address as changed.
  WriteFile(dir_ + "/two.json", R"([{"name": "IMPORTED", "hours": "24 hours", "address": "telnet://new.example:24"}])");
  // The paths stand in single quotes for the shell, and a status of 0 is required here because the
  // update needs the board this import adds.
  ASSERT_EQ(std::system((tool + "'" + dir_ + "/one.json' '" + dir_ + "/' >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((tool + "--update '" + dir_ + "/two.json' '" + dir_ + "/' >/dev/null").c_str()), 0);

  std::string alpha = "ALPHA", phone = "(555)111";
  std::vector<std::string> expected = {"add \"ALPHA\" ((555)111) " + kBy + ": address \"telnet://alpha.example:2323\""};
  for (const Edit& e : edits) {
    // An edit's line names the entry as it was before that edit. The name change is logged under
    // "ALPHA" and the next line already says "ALPHA9", so alpha and phone grow only after their
    // own line is built.
    expected.push_back("edit \"" + alpha + "\" (" + phone + ") " + kBy + ": " + e.logged);
    if (e.field == 0) alpha += "9";
    if (e.field == 1) phone += "9";
  }
  expected.push_back("download of BBSLIST.ZIP by Zmodem failed: the transfer program ended with status 128 (its log "
                     "may say why); asked " + kBy);
  const std::vector<std::string> events = DoorEvents(Log());
  ASSERT_EQ(events.size(), expected.size() + 1) << Log();  // and the session's end
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(events[k], expected[k]) << Log();

  // The tool has no caller, so its lines carry the name of the system account that runs it.
  const std::string by = "by \"" + std::string(::getpwuid(::getuid())->pw_name) + "\"";
  // The first import ran without --update and is not matched. The two lines are the summary with
  // its counts and then one line for the board that changed.
  const std::vector<std::string> update = LinesWith(Log(), "dialdex-list: import --update");
  ASSERT_EQ(update.size(), 2u) << Log();
  const std::string head = "dialdex-list: import --update \"" + dir_ + "/two.json\": ";
  EXPECT_NE(update[0].find(head + "1 read, 0 added, 1 updated, 0 unchanged, 0 this board's own (not changed), 0 "
                           "marked gone, 0 removed, 0 refused, 0 clashes, 0 left out, 0 cut, " + by),
            std::string::npos)
      << update[0];
  EXPECT_NE(update[1].find(head + "edit \"IMPORTED\" ((555)010-4444) " + by +
                           ": hours \"\" -> \"24 HOURS\", address \"telnet://old.example\" -> "
                           "\"telnet://new.example:24\""),
            std::string::npos)
      << update[1];
}

// Edit refuses what Add refuses: another entry's name or phone. The list the
// door leaves passes the tool's check.
TEST_F(AuditTrail, EditRefusesAnotherEntrysNameOrPhoneAndTheListPassesTheCheck) {
  const std::string form = std::string(10, '\r');
  Call();
  ASSERT_NO_FATAL_FAILURE(ToCommands());
  ASSERT_NO_FATAL_FAILURE(Key("A", 20, "Enter Bulletin Board Name"));
  ASSERT_NO_FATAL_FAILURE(Key("alpha\r111\r" + form, 23, "Save Entry?"));
  ASSERT_NO_FATAL_FAILURE(Key("Y", 23, "Add another BBS?"));
  ASSERT_NO_FATAL_FAILURE(Key("N", 23, "Command:"));
  // Both cases start from ALPHA with "(555)111", which holds because a refused edit changes
  // nothing. Three backspaces clear the 111 and leave "(555)"; five clear the name. "zulu  board",
  // in small letters and with two spaces, must still count as ZULU BOARD.
  const struct {
    const char* what;
    std::string keys;  // the name and phone fields
    std::string why;
  } cases[] = {
      {"phone", "\r\b\b\b010-0009\r", "the phone of \"ZULU BOARD\" ((555)010-0009)"},
      {"name", "\b\b\b\b\bzulu  board\r\r", "the name of \"ZULU BOARD\" ((555)010-0009)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Key("E", 23, "Enter number to edit [1-2], 0 to Quit:"));
    ASSERT_NO_FATAL_FAILURE(Key("1\r", 3, "Edit Entry Mode"));
    ASSERT_NO_FATAL_FAILURE(Key(c.keys + form, 23, "That BBS is already on file.  Press Any Key.."));
    ASSERT_NO_FATAL_FAILURE(Key(" ", 23, "Command:"));
    // Read while the door is still running: the refusal is in the log by the time the menu is
    // back, not only at the end of the session.
    EXPECT_NE(Log().find("refused edit of \"ALPHA\" ((555)111) " + kBy + ": already on file (" + c.why + ")"),
              std::string::npos)
        << Log();
  }
  ASSERT_NO_FATAL_FAILURE(Key("Q", 23, "Are you sure you want to quit?"));
  S().Send("Y");
  ASSERT_EQ(S().WaitExit(), 0) << S().Dump();
  // A refusal reads "dialdex: refused edit", so this search finds only edits that were carried
  // out, and there must be none.
  EXPECT_EQ(LinesWith(Log(), "dialdex: edit ").size(), 0u) << Log();
  const std::string check = "'" DIALDEX_BIN_DIR "/dialdex-list' check '" + dir_ + "/' >/dev/null 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// Each way out of a session, told apart in words.
TEST_F(AuditTrail, TheSessionEndSaysWhy) {
  // Each case sets up one cause. Two minutes left run out in 2 seconds, one idle minute in 1, and
  // emulation 0 makes the door refuse the caller. The case with the directory stays last, because
  // it removes the list that the others need.
  struct WayOut {
    const char* reason;
    int minutesLeft, idleMinutes, emulation;
    bool listIsADirectory;
    bool hangUp;
  } cases[] = {
      {"hang-up", 60, 0, 1, false, true}, {"time limit", 2, 0, 1, false, false}, {"idle", 60, 1, 1, false, false},
      {"refused", 60, 0, 0, false, false}, {"error", 60, 0, 1, true, false},
  };
  for (const WayOut& c : cases) {
    SCOPED_TRACE(c.reason);
    // Without this, a door that logged nothing would leave the previous case's lines to be read as
    // its own.
    fs::remove(dir_ + "/DIALDEX.LOG");
    if (c.listIsADirectory) {
      fs::remove(dir_ + "/DIALDEX.DAT");
      fs::create_directory(dir_ + "/DIALDEX.DAT");  // the door cannot read its list
    }
    Call(c.minutesLeft, c.idleMinutes, c.emulation);
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
    S().Send(" ");
    // Only the hang-up needs a push from the test; in the other cases the door ends by itself
    // after the first key.
    if (c.hangUp) {
      ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
      S().HangUp();
    }
    EXPECT_NE(S().WaitExit(20000), 0) << S().Dump();
    const std::vector<std::string> events = DoorEvents(Log());
    ASSERT_FALSE(events.empty()) << Log() << S().Dump();
    const std::string& end = events.back();
    EXPECT_EQ(end.rfind("session end: exit code ", 0), 0u) << end;
    // The reason must stand directly between the minutes used and the caller, so a different
    // reason, or extra words after it, fails the case.
    EXPECT_NE(end.find(" used, " + std::string(c.reason) + " " + kBy), std::string::npos) << end;
  }
}

TEST_F(AuditTrail, AnImportIsOneLineInTheBoardsLog) {
  // Starting from an empty log lets the count of line ends below stand for this import alone.
  WriteFile(dir_ + "/DIALDEX.LOG", "");
  WriteFile(dir_ + "/new.json", R"([{"name": "NEW BOARD", "phone": "(555)010-7777"},)"
                                R"( {"name": "ZULU BOARD", "phone": "(555)010-0008"}])");
  const std::string cmd = "'" DIALDEX_BIN_DIR "/dialdex-list' import '" + dir_ + "/new.json' '" + dir_ +
                          "/' >/dev/null 2>&1";
  // Checks only that the command could be started; what the import did is judged from the log.
  ASSERT_NE(std::system(cmd.c_str()), -1);
  const std::string log = Log();
  // ZULU BOARD is refused for its name although its phone differs from the one on file, so 2 read
  // gives 1 added and 1 refused. The text stops at the opening quote because the account name
  // varies.
  const std::string event = "dialdex-list: import \"" + dir_ + "/new.json\": 2 read, 1 added, 1 refused, 0 cut, by \"";
  EXPECT_NE(log.find(event), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
}  // namespace dialdex::e2e
