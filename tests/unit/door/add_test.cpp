#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "door/add_entries.h"
#include "door/entry_commands.h"
#include "list/address_book.h"
#include "tests/unit/door/door_fixture.h"
#include "toolkit/colour_roles.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

// Keys for one whole entry form: name, the part of the phone after the area
// code, hours; every other field is left as it starts.
std::string EntryKeys(const std::string& name, const std::string& phoneTail, const std::string& hours = "") {
  std::string keys = name + "\r" + phoneTail + "\r";
  keys += "\r\r\r\r\r";  // baud, storage, sysop, software, location
  keys += hours + "\r";
  keys += "\r\r\r\r";  // network, net number, both comment lines
  return keys;
}

class AddTest : public testing::DoorFixture {
 protected:
  void SetUp() override { host.Caller().SetUserName("Jane Doe"); }

  // Runs the Add with keys that run out part way; the screen as it was then.
  void AddUntilKeysRunOut(std::string_view script) {
    Type(script);
    ASSERT_EQ(ExitCodeOf([&] { AddEntries(ctx); }), 1);
  }
  std::string FormNumber() const { return Row(8, 4, 6); }
};

TEST_F(AddTest, EntriesFollowTheOldOnesInTheOrderEnteredAndADroppedNumberIsReused) {
  WriteList(2);
  const std::string first = EntryKeys("first board", "111-1111") + "Y";
  const std::string dropped = EntryKeys("dropped board", "222-2222") + "N";
  const std::string second = EntryKeys("second board", "333-3333") + "Y";
  const std::string third = EntryKeys("third board", "444-4444") + "Y";

  // The number each form shows while its entry is typed.
  struct Case {
    std::string keysBefore;
    const char* number;
  } cases[] = {
      {"", "3  "},
      {first + "Y", "4  "},
      {first + "Y" + dropped + "Y", "4  "},
      {first + "Y" + dropped + "Y" + second + "Y", "5  "},
  };
  for (const Case& c : cases) {
    WriteList(2);
    AddUntilKeysRunOut(c.keysBefore + "x");
    EXPECT_EQ(FormNumber(), c.number) << Dump();
    EXPECT_EQ(RowTrimmed(3), std::string(33, ' ') + "Add Entry Mode");
  }
  WriteList(2);

  Type(first + "Y" + dropped + "Y" + second + "Y" + third + "N");
  AddEntries(ctx);

  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0], MakeRecord(1));
  EXPECT_EQ(records[1], MakeRecord(2));
  EXPECT_EQ(records[2].name.Str(), "FIRST BOARD");
  EXPECT_EQ(records[2].phone.Str(), "(555)111-1111");
  EXPECT_EQ(records[2].location.Str(), "TESTVILLE, ON.");
  EXPECT_EQ(records[2].enteredBy.Str(), "Jane Doe") << "the caller's name keeps its letter case";
  EXPECT_EQ(records[3].name.Str(), "SECOND BOARD");
  EXPECT_EQ(records[4].name.Str(), "THIRD BOARD");
  EXPECT_EQ(list.Count(), 5);
}

TEST_F(AddTest, ADuplicateNameInAnotherCaseOrADuplicatePhoneIsRefused) {
  WriteList(2);
  const std::string before = ReadListBytes();
  const std::string sameName = EntryKeys("board 001", "999-9999");
  const std::string samePhone = EntryKeys("NEW BOARD", "010-0002");

  for (const std::string& entry : {sameName, samePhone}) {
    AddUntilKeysRunOut(entry);
    EXPECT_EQ(ColumnOf(24, kAlreadyOnFileText), 2) << Dump();
    EXPECT_EQ(ColumnOf(23, "Save Entry?"), 0) << "a duplicate is not offered for saving";
  }

  Type(sameName + " Y" + samePhone + " N");
  AddEntries(ctx);
  EXPECT_EQ(ReadListBytes(), before);
}

TEST_F(AddTest, NoAtSaveEntryDropsTheEntryButStillOffersAnother) {
  WriteList(1);
  AddUntilKeysRunOut(EntryKeys("UNSAVED", "123-4567") + "N");
  EXPECT_EQ(ColumnOf(23, "Add another BBS? "), 1) << Dump();

  Type(EntryKeys("UNSAVED", "123-4567") + "NN");
  AddEntries(ctx);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], MakeRecord(1));
}

TEST_F(AddTest, HoursAreShownWholeWhileTypedAndStoredAsTheirFirstTwenty) {
  WriteList(1);
  const std::string hours = "abcdefghijklmnopqrstuvwxy";  // 25
  AddUntilKeysRunOut(EntryKeys("LONG HOURS", "123-4567", hours));
  EXPECT_EQ(Row(12, 51, 75), "ABCDEFGHIJKLMNOPQRSTUVWXY") << Dump();

  Type(EntryKeys("LONG HOURS", "123-4567", hours) + "YN");
  AddEntries(ctx);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].hours.Str(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(AddTest, TheFormShowsPromptsLabelsAndStartingTexts) {
  WriteList(1);
  // Halted in the sysop field: its prompt on row 20, in white on red.
  AddUntilKeysRunOut("NAME\r\r\r\r");
  EXPECT_EQ(ColumnOf(20, "  Enter Bulletin Board Sysop  "), 26) << Dump();
  EXPECT_EQ(Attr(26, 20), 0x4F);
  EXPECT_EQ(ColumnOf(10, "Sysop:"), 7);
  EXPECT_EQ(Row(8, 38, 42), "(555)");
  EXPECT_EQ(Attr(14, 10), dialdex::toolkit::kTypingField.Attribute()) << "the bar is white on blue";

  // In the second comment line the description's prompt is still shown.
  AddUntilKeysRunOut("NAME\r" + std::string(10, '\r'));
  const std::string prompt = "  Enter Any Other Additional Information..  ";
  EXPECT_EQ(ColumnOf(20, prompt), 19) << Dump();
  EXPECT_EQ(ColumnOf(16, "Extended Description (Maximum 65 Chars/Line, 2 Lines:"), 7);
  EXPECT_EQ(ColumnOf(12, "TESTVILLE, ON."), 15);
}

TEST_F(AddTest, AnAddStopsWhenTheListIsFull) {
  WriteList(119);
  Type(EntryKeys("LAST ONE", "123-4567") + "Y");
  AddUntilKeysRunOut("");
  EXPECT_EQ(ColumnOf(24, kListFullText), 1) << Dump();
  EXPECT_EQ(ColumnOf(23, "Add another BBS? "), 0);

  Type(EntryKeys("LAST ONE", "123-4567") + "Y" + " ");
  AddEntries(ctx);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 120u);
  EXPECT_EQ(records[119].name.Str(), "LAST ONE");

  // Filled meanwhile by another node: no form at all, the file as it was.
  const std::string full = ReadListBytes();
  Type(" ");
  AddEntries(ctx);
  EXPECT_EQ(ReadListBytes(), full);
  EXPECT_EQ(ColumnOf(3, "Add Entry Mode"), 0);
}

TEST_F(AddTest, AFileWithNoRecordsGetsOnlyTheEntriesEntered) {
  WriteListBytes("");
  Type(EntryKeys("ONLY ONE", "123-4567") + "YN");
  AddEntries(ctx);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name.Str(), "ONLY ONE");
}

TEST_F(AddTest, TheAddCommandRefusesAFullListOnRowOne) {
  WriteList(120);
  list.entries.resize(120);
  const std::string before = ReadListBytes();
  Type(" ");
  RunAddCommand(ctx);
  EXPECT_EQ(ColumnOf(1, "Maximum Number of Entries has been reached.  Press Any Key.."), 1) << Dump();
  EXPECT_EQ(ReadListBytes(), before);
}

// Keys as typed, with something done on another node just before a chosen one.
class KeysWithInterlude : public platform::KeySource {
 public:
  KeysWithInterlude(std::string script, std::size_t at, std::function<void()> interlude)
      : script_(std::move(script)), at_(at), interlude_(std::move(interlude)) {}
  std::optional<std::uint8_t> NextByte(int) override {
    if (next_ == at_) interlude_();
    if (next_ >= script_.size()) platform::Halt(1);
    return static_cast<std::uint8_t>(script_[next_++]);
  }

 private:
  std::string script_;
  std::size_t at_, next_ = 0;
  std::function<void()> interlude_;
};

class AddBesideOtherNodesTest : public AddTest {
 protected:
  // Runs the Add on a keyboard of its own; `meanwhile` changes the file just
  // before the No to "Add another BBS? ", the script's last key. Gives the
  // exit code as ExitCodeOf does, and keeps the screen.
  int AddWhile(const std::string& script, const std::function<void()>& meanwhile) {
    KeysWithInterlude otherKeys(script, script.size() - 1, meanwhile);
    platform::Crt otherCrt{otherKeys, nullptr, platform::CrtOptions{[](int) {}}};
    DoorContext otherCtx{otherCrt, ctx.dataDir, config, list, host};
    int code = ExitCodeOf([&] { AddEntries(otherCtx); });
    for (int c = 1; c <= 80; ++c) row24 += static_cast<char>(otherCrt.Screen().At(c, 24).ch);
    return code;
  }
  std::string row24;
};

TEST_F(AddBesideOtherNodesTest, EntriesAddedMeanwhileElsewhereAreKept) {
  WriteList(2);
  const list::BbsRecord other = MakeRecord(50);
  EXPECT_EQ(AddWhile(EntryKeys("MINE", "123-4567") + "YN",
                     [&] { WriteRecords({MakeRecord(1), MakeRecord(2), other}); }),
            -1);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2], other);
  EXPECT_EQ(records[3].name.Str(), "MINE");
}

TEST_F(AddBesideOtherNodesTest, EntriesThatNoLongerFitAreRefused) {
  WriteList(118);
  // Halts at the message's key: the file is written by then.
  EXPECT_EQ(AddWhile(EntryKeys("FITS", "111-1111") + "YY" + EntryKeys("TOO MANY", "222-2222") + "YN",
                     [&] { WriteList(119); }),
            1);
  EXPECT_EQ(row24.find(kSomeNotAddedText), 0u) << row24;
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 120u);
  EXPECT_EQ(records[118], MakeRecord(119));
  EXPECT_EQ(records[119].name.Str(), "FITS");
}

// However the session ends inside the Add, the file holds what answering No
// at that moment would have written: every confirmed entry, whole, and
// nothing of the one still on the form or refused at "Save Entry? ".
TEST_F(AddTest, ConfirmedEntriesSurviveAHangUpAtEveryPromptOfTheAdd) {
  const char* names[] = {"first board", "second board", "third board"};
  const std::string phones[] = {"111-1111", "222-2222", "333-3333"};
  struct WayOut {
    const char* where;
    std::string afterConfirmed;  // keys typed after the last confirmed entry
  } waysOut[] = {
      {"at Add another BBS?", ""},
      {"on the next form", "Y" + std::string("half typed")},
      {"at Save Entry? of the next", "Y" + EntryKeys("unsaved board", "999-9999")},
      {"after Save Entry? No", "Y" + EntryKeys("unsaved board", "999-9999") + "N"},
  };
  for (int confirmed = 1; confirmed <= 3; ++confirmed) {
    for (const WayOut& w : waysOut) {
      SCOPED_TRACE(std::to_string(confirmed) + " confirmed, hang-up " + w.where);
      WriteList(2);
      std::string script;
      for (int k = 0; k < confirmed; ++k) script += (k > 0 ? "Y" : "") + EntryKeys(names[k], phones[k]) + "Y";
      AddUntilKeysRunOut(script + w.afterConfirmed);
      const auto records = ReadRecords();
      ASSERT_EQ(records.size(), 2u + static_cast<std::size_t>(confirmed));
      EXPECT_EQ(records[0], MakeRecord(1));
      EXPECT_EQ(records[1], MakeRecord(2));
      for (int k = 0; k < confirmed; ++k) {
        const list::BbsRecord& r = records[2 + static_cast<std::size_t>(k)];
        EXPECT_EQ(r.name.Str(), toolkit::UpperCase(names[k]));
        EXPECT_EQ(r.phone.Str(), "(555)" + phones[k]);
        EXPECT_EQ(r.enteredBy.Str(), "Jane Doe");
      }
    }
  }
}

TEST_F(AddTest, AHangUpBeforeAnythingIsConfirmedLeavesTheFileAsItWas) {
  WriteList(2);
  const std::string before = ReadListBytes();
  AddUntilKeysRunOut(EntryKeys("unsaved board", "999-9999"));
  EXPECT_EQ(ReadListBytes(), before);
}

// The address typed for a confirmed entry goes with it on the way out too.
TEST_F(AddTest, AConfirmedEntrysAddressSurvivesAHangUp) {
  ctx.switches.askAddress = true;
  WriteList(2);
  AddUntilKeysRunOut(EntryKeys("first board", "111-1111") + "bbs.example.org:2323\r" + "Y");
  const auto records = ReadRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].name.Str(), "FIRST BOARD");
  const list::AddressBookRead read = list::LoadAddressBook(ctx.dataDir);
  ASSERT_EQ(read.book.count("FIRST BOARD"), 1u);
  EXPECT_EQ(read.book.at("FIRST BOARD").address, "telnet://bbs.example.org:2323");
}

}  // namespace
}  // namespace dialdex::door
