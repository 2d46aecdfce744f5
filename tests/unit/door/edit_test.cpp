/*
 * Drives the Edit form and the Edit command with scripted keys against a list file of one or two
 * entries. The EditTest cases mostly call EditEntry directly, which changes the entry in memory,
 * and look at the texts and the screen it leaves. The EditCommandTest cases run the whole command:
 * choosing the entry, the permission check, the form, the save question and the write. Scripts
 * must match the form key for key, because a script that runs out ends the program with exit code
 * 1; some tests use this to stop at a chosen screen.
 */
#include <gtest/gtest.h>

#include "door/list_frame.h"
#include "list/record_fields.h"

#include "door/edit_entry.h"
#include "door/entry_commands.h"
#include "door/entry_form.h"
#include "tests/unit/door/door_fixture.h"
#include "toolkit/colour_roles.h"

namespace dialdex::door {
namespace {

// The fields the Edit form asks for, in its order: an Enter for each goes
// through the form.
const auto& kFormFields = EntryFields(FormKind::kEdit);
// Scripts take their number of Enters from the form's own table, so a field added to the form does
// not put them out of step.
const std::size_t kFields = kFormFields.size();

// How many fields the form asks for before `field`.
std::size_t FieldsBefore(list::Field field) {
  // The index of a field equals the number of Enters that lead up to it.
  for (std::size_t k = 0; k < kFormFields.size(); ++k)
    if (kFormFields[k].field == field) return k;
  // ADD_FAILURE marks the test as failed but carries on, which lets this function still return a
  // value; the fatal assertions work only in functions returning void.
  ADD_FAILURE() << "the Edit form does not ask for that field";
  return kFormFields.size();
}

class EditTest : public testing::DoorFixture {
 protected:
  // The mixed case is deliberate: it shows that the name is stored as enterer unchanged, while the
  // form's texts turn to capitals.
  void SetUp() override { host.Caller().SetUserName("Editing Caller"); }

  // One entry as another program might have stored it: small letters, and
  // texts longer than the form lets anyone type.
  static list::BbsRecord Stored() {
    return list::RecordWith({
        {list::Field::kName, "small board"},
        {list::Field::kPhone, "(555)abc-defg"},
        {list::Field::kBaud, "14.4kbps"},
        {list::Field::kStorage, "1234567890"},  // 10, the form allows 9
        {list::Field::kSysop, "some sysop"},
        {list::Field::kSoftware, "software of 25 letters!!!"},  // 25, the form allows 20
        {list::Field::kLocation, "some town"},
        {list::Field::kHours, "all hours"},
        {list::Field::kNetwork, "fidonet"},
        {list::Field::kNetNumber, "1:2/3"},
        {list::Field::kComment1, "first comment"},
        {list::Field::kComment2, "second comment"},
        {list::Field::kEnteredBy, "someone else"},
    });
  }

  // Leaves file and memory holding the same entry, the starting point from which later differences
  // are judged.
  void LoadStored() {
    WriteRecords({Stored()});
    list::Load(list, ctx.dataDir);
  }
};

TEST_F(EditTest, EnterThroughEveryFieldUpperCasesTheEntryAndMakesTheEditorItsEnterer) {
  LoadStored();
  const std::string before = ReadListBytes();
  // One Enter per field accepts each stored text without typing anything.
  Type(std::string(kFields, '\r'));
  EditEntry(ctx, 1);

  const list::BbsRecord& e = list.Entry(1);
  EXPECT_EQ(e.name.Str(), "SMALL BOARD");
  EXPECT_EQ(e.phone.Str(), "(555)ABC-DEFG");
  EXPECT_EQ(e.baud.Str(), "14.4KBPS");
  EXPECT_EQ(e.storage.Str(), "1234567890") << "a longer stored text is kept whole";
  EXPECT_EQ(e.sysop.Str(), "SOME SYSOP");
  EXPECT_EQ(e.software.Str(), "SOFTWARE OF 25 LETTERS!!!");
  EXPECT_EQ(e.location.Str(), "SOME TOWN");
  EXPECT_EQ(e.hours.Str(), "ALL HOURS");
  EXPECT_EQ(e.network.Str(), "FIDONET");
  EXPECT_EQ(e.netNumber.Str(), "1:2/3");
  EXPECT_EQ(e.comment1.Str(), "FIRST COMMENT");
  EXPECT_EQ(e.comment2.Str(), "SECOND COMMENT");
  EXPECT_EQ(e.enteredBy.Str(), "Editing Caller");
  EXPECT_EQ(ReadListBytes(), before) << "EditEntry changes the list in memory only";
}

TEST_F(EditTest, TheEditFormShowsTheEntryWithoutPrompts) {
  LoadStored();
  // Halted in the second comment line: every earlier bar is on the screen.
  Type(std::string(kFields - 1, '\r'));
  // One Enter short, the form waits in its last field when the keys run out, so the screen is
  // still that of the form.
  ASSERT_EQ(ExitCodeOf([&] { EditEntry(ctx, 1); }), 1);

  EXPECT_EQ(RowTrimmed(3), std::string(32, ' ') + "Edit Entry Mode");
  // The list's frame and column heads, as on the page and in the zoom view.
  EXPECT_EQ(Row(5, 1, 78), TopFrameLine());
  EXPECT_EQ(Row(6, 1, 78), " \xB3 No. \xB3 Bulletin Board Name:      \xB3 Phone Number: \xB3 Baud Rate: \xB3 Megs/Gigs: \xB3");
  EXPECT_EQ(Row(7, 1, 78), SeparatorLine());
  EXPECT_EQ(Row(8, 4, 4), "1");
  EXPECT_EQ(Row(8, 67, 76), "1234567890") << "shown whole" << Dump();
  EXPECT_EQ(Row(10, 56, 80).substr(0, 25), "SOFTWARE OF 25 LETTERS!!!");
  EXPECT_TRUE(RowBlank(20)) << "no prompts in Edit";
  EXPECT_EQ(ColumnOf(16, "Extended Description (Maximum 65 Chars/Line, 2 Lines:"), 4);
  EXPECT_EQ(ColumnOf(17, "FIRST COMMENT"), 5);
  EXPECT_EQ(ColumnOf(18, "SECOND COMMENT"), 5);
  // Column 4 is the blank in front of the text at column 5; its colour shows that the second
  // comment is the field being typed in.
  EXPECT_EQ(Attr(4, 18), dialdex::toolkit::kTypingField.Attribute());
}

TEST_F(EditTest, HoursTypedBeyondTwentyAreCutWhenStored) {
  LoadStored();
  // To the hours field, clear it, type 25 letters, Enter through the rest.
  const std::size_t before = FieldsBefore(list::Field::kHours);
  std::string script(before, '\r');
  // Nine backspaces remove the nine characters of "all hours". Of the 25 letters typed, A to T are
  // kept and U to Y are cut.
  script += std::string(9, '\b') + "ABCDEFGHIJKLMNOPQRSTUVWXY\r";
  script += std::string(kFields - before - 1, '\r');
  Type(script);
  EditEntry(ctx, 1);
  EXPECT_EQ(list.Entry(1).hours.Str(), "ABCDEFGHIJKLMNOPQRST");
}

class EditCommandTest : public EditTest {
 protected:
  // The command lets this caller edit because the name matches the entry's sysop apart from case.
  // The user name set by EditTest::SetUp still becomes the enterer.
  void SetUp() override {
    EditTest::SetUp();
    host.Caller().callerName = "SOME SYSOP";  // the stored sysop, upper-cased
  }
};

TEST_F(EditCommandTest, NoAtSaveChangesLeavesTheFileUntouched) {
  LoadStored();
  const std::string before = ReadListBytes();
  // Entry number, one Enter per field, then the answer to the save question.
  Type("1\r" + std::string(kFields, '\r') + "N");
  RunEditCommand(ctx);
  EXPECT_EQ(ReadListBytes(), before);
  EXPECT_EQ(list.Entry(1), Stored()) << "the redraw reloads the entry as it was";
  // The save notice is followed by a pause, so no recorded delay means that no notice was given.
  EXPECT_TRUE(delays.empty());
}

TEST_F(EditCommandTest, YesAtSaveChangesWritesTheListAndSaysSo) {
  LoadStored();
  Type("1\r" + std::string(kFields, '\r') + "Y");
  RunEditCommand(ctx);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name.Str(), "SMALL BOARD");
  EXPECT_EQ(records[0].enteredBy.Str(), "Editing Caller");
  // One pause of 450 ms, the one that goes with the save notice.
  EXPECT_EQ(delays, std::vector<int>{450});
}

TEST_F(EditCommandTest, OnlyTheEditedEntryIsWrittenOverOtherNodesChanges) {
  LoadStored();
  // The entry is number 1 in memory but now number 2 in the file. Writing by position would
  // destroy the new record, and writing the whole list from memory would drop it.
  WriteRecords({MakeRecord(7), Stored()});  // added on another node since the redraw
  Type("1\r" + std::string(kFields, '\r') + "Y");
  RunEditCommand(ctx);
  auto records = ReadRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], MakeRecord(7));
  EXPECT_EQ(records[1].name.Str(), "SMALL BOARD");
  EXPECT_EQ(delays, std::vector<int>{450});
}

TEST_F(EditCommandTest, AnEntryChangedElsewhereIsNotOverwritten) {
  LoadStored();
  list::BbsRecord changed = Stored();
  // The file's copy now differs from the one loaded, so the save must be refused even though the
  // caller answers Y.
  changed.hours.Assign("CHANGED ELSEWHERE");
  WriteRecords({changed});
  const std::string before = ReadListBytes();
  Type("1\r" + std::string(kFields, '\r') + "Y");
  // No key is left for "Press Any Key", so the run ends there with the message still on the
  // screen.
  ASSERT_EQ(ExitCodeOf([&] { RunEditCommand(ctx); }), 1);
  EXPECT_EQ(ColumnOf(23, "Another caller changed that entry.  Changes NOT saved.  Press Any Key.."), 1) << Dump();
  EXPECT_EQ(ReadListBytes(), before);
  EXPECT_TRUE(delays.empty());
}

TEST_F(EditCommandTest, ARefusedEditSaysSoAndChangesNothing) {
  LoadStored();
  host.Caller().callerName = "Another Caller";
  const std::string before = ReadListBytes();
  // No Enters follow the number: the refusal comes before the form opens.
  Type("1\r");
  ASSERT_EQ(ExitCodeOf([&] { RunEditCommand(ctx); }), 1);
  EXPECT_EQ(ColumnOf(23, "You are not permitted to EDIT this entry.  Press Any Key.."), 1) << Dump();

  // The added blank answers "Press Any Key", so this time the command returns and the file can be
  // checked after a full run.
  Type("1\r ");
  RunEditCommand(ctx);
  EXPECT_EQ(ReadListBytes(), before);
}

TEST_F(EditCommandTest, ZeroGivesUpWithoutARedraw) {
  LoadStored();
  Type("0\r");
  RunEditCommand(ctx);
  // Nothing has been drawn in this test, so a redraw would show as a title in row 1.
  EXPECT_TRUE(RowBlank(1)) << Dump();
}

}  // namespace
}  // namespace dialdex::door
