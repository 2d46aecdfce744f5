// Adding, editing and killing entries through the door as a caller would,
// with the list file read back byte for byte afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/door_steps.h"
#include "e2e/harness/pty_session.h"
#include "list/bbs_record.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

using list::BbsRecord;
using list::kBbsRecordSize;

// A record as the door should hold it, with the unset fields left at their defaults. Boards typed
// in through the form are compared with it too, and EntryKeys types no location for them, so the
// location here has to be the one the form supplies by itself.
BbsRecord Board(const std::string& name, const std::string& phone) {
  BbsRecord r;
  r.name.Assign(name);
  r.phone.Assign(phone);
  r.location.Assign("TESTVILLE, ON.");
  return r;
}

// Copies each record's memory as it stands, so a comparison with the list file covers the order of
// the records and the unused bytes of every field as well as the text. No records give an empty
// file.
std::string Bytes(const std::vector<BbsRecord>& records) {
  std::string bytes;
  for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), kBbsRecordSize);
  return bytes;
}

// Keys for one whole entry form: name, the phone after the area code, hours.
std::string EntryKeys(const std::string& name, const std::string& phoneTail, const std::string& hours = "") {
  // Twelve returns in all, one for each field of the form, with the hours in the eighth.
  // SaveSecondOfTwoUnchanged sends the same number, so a field added to or taken from the form
  // changes both.
  return name + "\r" + phoneTail + "\r" + "\r\r\r\r\r" + hours + "\r" + "\r\r\r\r";
}

// The host's files for one caller on node 1 who logged on just now, with
// ANSI and a day's time.
void WriteHostFiles(const std::string& dir, const std::string& userName, int accessLevel) {
  present_host::StandInHostFiles files = test_support::CallerLoggedOnNow(dir + "/");
  files.boardName = "TEST BOARD";
  files.timeLimit = 1440;
  files.users = {present_host::StandInUser{userName, static_cast<std::int16_t>(accessLevel), 0}};
  ASSERT_TRUE(present_host::WriteHostFiles(dir, "", files));
}

// A board of its own in a fresh directory. Without host files the caller's
// name is empty, and so is the enterer of every entry added then, so such a
// caller may change them.
class Maintenance : public ::testing::Test {
 protected:
  // Leaves the door running at its command bar. The files are written first so that the door finds
  // them when it starts. A failed ASSERT returns only from this method, which is why callers wrap
  // it in ASSERT_NO_FATAL_FAILURE. It may be called again in one test, after Quit, and then
  // replaces the list and the session in the same directory.
  void Start(const std::vector<BbsRecord>& records, const std::string& userName = "", int accessLevel = 0) {
    if (!userName.empty()) WriteHostFiles(dir_, userName, accessLevel);
    WriteFile(dir_ + "/dialdex.cfg", test_support::DoorConfigText(dir_ + "/"));
    WriteFile(ListPath(), Bytes(records));
    session_ = std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {dir_ + "/"}, dir_, {}});
    ASSERT_TRUE(S().WaitForText("Press Any Key...")) << S().Dump();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  void Quit() { QuitTheDoor(S()); }
  // A fresh form is up when the name's prompt shows; its number on row 8.
  void ExpectForm(int number) {
    ASSERT_TRUE(S().WaitForRow(20, "Enter Bulletin Board Name")) << S().Dump();
    // The number must open the row, hence position 0, and the space after it keeps form 3 from
    // passing as 30. The frame character is given in CP437 and converted to match the UTF-8 row
    // text.
    EXPECT_EQ(S().RowText(8).find(Cp437ToUtf8(" \xB3 " + std::to_string(number) + " ")), 0u) << S().Dump();
  }
  void AnswerSaveEntry(const char* answer) {
    ASSERT_TRUE(S().WaitForRow(23, "Save Entry?")) << S().Dump();
    S().Send(answer);
  }
  void AnswerAddAnother(const char* answer) {
    ASSERT_TRUE(S().WaitForRow(23, "Add another BBS?")) << S().Dump();
    S().Send(answer);
  }
  // Edit of entry 2 of 2, Enter through every field, saved, back at the bar.
  void SaveSecondOfTwoUnchanged() {
    // The number picks by displayed position, not by place in the file, and the range in the
    // prompt also confirms that the list holds exactly two entries.
    S().Send("E");
    ASSERT_TRUE(S().WaitForRow(23, "Enter number to edit [1-2], 0 to Quit:")) << S().Dump();
    S().Send("2\r");
    ASSERT_TRUE(S().WaitForText("Edit Entry Mode")) << S().Dump();
    S().Send(std::string(12, '\r'));
    ASSERT_TRUE(S().WaitForRow(23, "Save changes?")) << S().Dump();
    S().Send("Y");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  std::string ListPath() const { return dir_ + "/DIALDEX.DAT"; }
  // Valid only after Start, which creates the session.
  PtySession& S() { return *session_; }

  // The order of these members matters: dir_ is initialised from temp_, and session_ is destroyed
  // before temp_, so the door's session ends while its directory still stands.
  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(Maintenance, OneAddKeepsTheEntriesEnteredAfterTheOldOnesAndRefusesDuplicates) {
  // Stored out of name order on purpose, so that the final comparison shows an add appending to
  // the file and leaving the old entries where they were, though the page lists them sorted.
  const std::vector<BbsRecord> old = {Board("ZULU BOARD", "(555)010-0002"), Board("ALPHA BOARD", "(555)010-0001")};
  ASSERT_NO_FATAL_FAILURE(Start(old));
  S().Send("A");

  ASSERT_NO_FATAL_FAILURE(ExpectForm(3));
  S().Send(EntryKeys("first board", "111-1111"));
  ASSERT_NO_FATAL_FAILURE(AnswerSaveEntry("Y"));
  AnswerAddAnother("Y");

  // The same name in small letters, then another name with a known phone.
  for (const std::string& keys : {EntryKeys("alpha board", "999-9999"), EntryKeys("NEW BOARD", "010-0002")}) {
    // One match is enough for a refusal: the first pair repeats only a name, the second only a
    // phone, "010-0002" becoming ZULU BOARD's (555)010-0002. The form stays at number 4 because
    // nothing was added.
    ASSERT_NO_FATAL_FAILURE(ExpectForm(4));
    S().Send(keys);
    ASSERT_TRUE(S().WaitForRow(24, "That BBS is already on file.  Press Any Key..")) << S().Dump();
    S().Send(" ");
    AnswerAddAnother("Y");
  }

  ASSERT_NO_FATAL_FAILURE(ExpectForm(4));
  S().Send(EntryKeys("not saved", "222-2222"));
  ASSERT_NO_FATAL_FAILURE(AnswerSaveEntry("N"));
  AnswerAddAnother("Y");

  ASSERT_NO_FATAL_FAILURE(ExpectForm(4));
  S().Send(EntryKeys("second board", "333-3333", "open 24 hours, 7 days/wk."));
  ASSERT_TRUE(S().WaitForRow(12, "OPEN 24 HOURS, 7 DAYS/WK.")) << "shown whole while typed\n" << S().Dump();
  ASSERT_NO_FATAL_FAILURE(AnswerSaveEntry("Y"));
  AnswerAddAnother("Y");

  ASSERT_NO_FATAL_FAILURE(ExpectForm(5));
  S().Send(EntryKeys("third board", "444-4444"));
  ASSERT_NO_FATAL_FAILURE(AnswerSaveEntry("Y"));
  AnswerAddAnother("N");

  // The page lists all five, sorted.
  ASSERT_TRUE(S().WaitForRow(12, "ZULU BOARD")) << S().Dump();
  EXPECT_NE(S().RowText(8).find("ALPHA BOARD"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Quit());

  std::vector<BbsRecord> expected = old;
  expected.push_back(Board("FIRST BOARD", "(555)111-1111"));
  expected.push_back(Board("SECOND BOARD", "(555)333-3333"));
  // The 25 characters typed are shown whole on the form, but the record keeps the first 20.
  expected.back().hours.Assign("OPEN 24 HOURS, 7 DAY");
  expected.push_back(Board("THIRD BOARD", "(555)444-4444"));
  EXPECT_EQ(ReadFile(ListPath()), Bytes(expected));
}

TEST_F(Maintenance, KillWritesTheRestInTheDisplayedOrder) {
  ASSERT_NO_FATAL_FAILURE(Start({Board("CHARLIE", "(555)3"), Board("ALPHA", "(555)1"), Board("BRAVO", "(555)2")}));
  S().Send("K");
  ASSERT_TRUE(S().WaitForRow(23, "Enter Number to KILL [1-3], 0 to Quit:")) << S().Dump();
  // Number 1 is ALPHA, first on the page but second in the file. The rest must then be saved as
  // BRAVO, CHARLIE; keeping the file's own order would give CHARLIE, BRAVO.
  S().Send("1\r");
  ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
  S().Send("Y");
  ASSERT_TRUE(S().WaitUntil([&] { return S().RowText(8).find("BRAVO") != std::string::npos; })) << S().Dump();
  EXPECT_NE(S().RowText(9).find("CHARLIE"), std::string::npos) << S().Dump();
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ(ReadFile(ListPath()), Bytes({Board("BRAVO", "(555)2"), Board("CHARLIE", "(555)3")}));
}

TEST_F(Maintenance, EditSavesTheEntryUpperCased) {
  // Put straight into the file in small letters, which the form would not have stored. Passing
  // through every field without typing is still enough to save them as capitals.
  BbsRecord small = Board("small board", "(555)5");
  small.sysop.Assign("some sysop");
  ASSERT_NO_FATAL_FAILURE(Start({small, Board("OTHER", "(555)6")}));
  ASSERT_NO_FATAL_FAILURE(SaveSecondOfTwoUnchanged());
  ASSERT_NO_FATAL_FAILURE(Quit());

  BbsRecord edited = Board("SMALL BOARD", "(555)5");
  edited.sysop.Assign("SOME SYSOP");
  EXPECT_EQ(ReadFile(ListPath()), Bytes({Board("OTHER", "(555)6"), edited})) << "saved in the displayed order";
}

TEST_F(Maintenance, FindOffersEachMatchAndYesShowsTheEntry) {
  ASSERT_NO_FATAL_FAILURE(Start({Board("BBS ONE", "(555)1"), Board("ALPHA BBS", "(555)2")}));
  S().Send("F");
  ASSERT_TRUE(S().WaitForRow(23, "Search Key:")) << S().Dump();
  S().Send("N");
  ASSERT_TRUE(S().WaitForRow(23, "Enter partial Name of entry to find:")) << S().Dump();
  // The key matches in any case and anywhere in the name. Matches come in displayed order, so
  // ALPHA BBS is offered first though it is second in the file.
  S().Send("bbs\r");
  ASSERT_TRUE(S().WaitForRow(23, "Display info for ALPHA BBS ? ")) << S().Dump();
  S().Send("N");
  ASSERT_TRUE(S().WaitForRow(23, "Display info for BBS ONE ? ")) << S().Dump();
  S().Send("Y");
  ASSERT_TRUE(S().WaitForRow(3, "Zoom Mode (Display Entire Record)")) << S().Dump();
  EXPECT_NE(S().RowText(8).find("BBS ONE"), std::string::npos);
  S().Send(" ");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  // Yes ends the search at once, without this message. The session's output is searched, not just
  // the screen as it stands now.
  EXPECT_EQ(S().Output().find("Search Complete."), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(Maintenance, TheEntererOrSysopByNameOrEnoughAccessMayKill) {
  struct Case {
    const char* userName;
    int access;
    const char* enteredBy;
    const char* sysop;
    bool permitted;
  } cases[] = {
      {"JOE CALLER", 10, "JOE CALLER", "SOMEONE", true},
      {"JOE CALLER", 10, "SOMEONE", "joe caller", true},   // the sysop stored in small letters
      {"Joe Caller", 10, "SOMEONE", "JOE CALLER", true},   // compared as stored, whatever the host's case
      {"Joe Caller", 10, "Joe Caller", "SOMEONE", true},
      {"Joe", 10, "JOE CALLER", "JOE CALLERS", false},     // whole names only
      {"Joe Caller", 100, "SOMEONE", "ANYONE", true},       // the configured access level
      {"JOE CALLER", 99, "SOMEONE", "ANYONE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.userName) + " " + std::to_string(c.access) + " on " + c.enteredBy + "/" + c.sysop);
    // Sorts ahead of OTHER, so it is number 1 on the page although it is written second.
    BbsRecord target = Board("A TARGET", "(555)1");
    target.enteredBy.Assign(c.enteredBy);
    target.sysop.Assign(c.sysop);
    ASSERT_NO_FATAL_FAILURE(Start({Board("OTHER", "(555)2"), target}, c.userName, c.access));
    ASSERT_TRUE(S().WaitForRow(25, "User: " + std::string(c.userName))) << S().Dump();
    S().Send("K");
    ASSERT_TRUE(S().WaitForRow(23, "Enter Number to KILL [1-2], 0 to Quit:")) << S().Dump();
    S().Send("1\r");
    // Permission is settled before the confirmation, so the prompt that appears is the whole
    // result, and answering N leaves the entry alone.
    if (c.permitted) {
      ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
      S().Send("N");
    } else {
      ASSERT_TRUE(S().WaitForRow(23, "You are not permitted to KILL this entry.  Press Any Key..")) << S().Dump();
      S().Send(" ");
    }
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
    ASSERT_NO_FATAL_FAILURE(Quit());
  }
}

TEST_F(Maintenance, AddAndEditRecordTheCallersNameAsTheHostHasIt) {
  // Access 100 is needed here: OTHER has no enterer or sysop matching the caller, so only the
  // level allows the edit.
  ASSERT_NO_FATAL_FAILURE(Start({Board("OTHER", "(555)2")}, "Joe Caller", 100));
  ASSERT_TRUE(S().WaitForRow(25, "User: Joe Caller")) << S().Dump();
  S().Send("A");
  ASSERT_NO_FATAL_FAILURE(ExpectForm(2));
  S().Send(EntryKeys("new board", "123-4567"));
  ASSERT_NO_FATAL_FAILURE(AnswerSaveEntry("Y"));
  AnswerAddAnother("N");
  ASSERT_TRUE(S().WaitForRow(8, "NEW BOARD")) << S().Dump();
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();

  // NEW BOARD sorts first, so the second entry is OTHER, and saving it also turns the file from
  // added order into displayed order.
  ASSERT_NO_FATAL_FAILURE(SaveSecondOfTwoUnchanged());
  ASSERT_NO_FATAL_FAILURE(Quit());

  BbsRecord added = Board("NEW BOARD", "(555)123-4567");
  added.enteredBy.Assign("Joe Caller");
  BbsRecord edited = Board("OTHER", "(555)2");
  // An edit replaces the enterer, which was empty before, with the caller. Unlike the typed
  // fields, the name keeps its small letters.
  edited.enteredBy.Assign("Joe Caller");
  EXPECT_EQ(ReadFile(ListPath()), Bytes({added, edited}));
}

}  // namespace
}  // namespace dialdex::e2e
