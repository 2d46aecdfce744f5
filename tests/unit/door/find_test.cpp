/*
 * Searches a sorted list by name or phone and reads the question or message left on row 23.
 * ShowList prepares file and memory alike, and OfferAfter then runs a search from its beginning,
 * declines a given number of offers and halts at the next one. A sequence of offers is therefore
 * checked by repeated searches, not by one continued search. FindCommandTest goes through
 * RunFindCommand instead, which also asks for the kind of search and the key.
 */
#include <gtest/gtest.h>

#include "door/entry_commands.h"
#include "door/find_entry.h"
#include "tests/unit/door/door_fixture.h"
#include "toolkit/colour_roles.h"
#include "toolkit/command_bar.h"

namespace dialdex::door {
namespace {

class FindTest : public testing::DoorFixture {
 protected:
  void ShowList(std::initializer_list<std::pair<const char*, const char*>> namesAndPhones) {
    std::vector<list::BbsRecord> records;
    int i = 1;
    for (auto [name, phone] : namesAndPhones) {
      // MakeRecord supplies the remaining fields, numbered from 1 in the order given; only name
      // and phone matter to these tests.
      list::BbsRecord r = MakeRecord(i++);
      r.name.Assign(name);
      r.phone.Assign(phone);
      records.push_back(r);
    }
    WriteRecords(records);
    list::Load(list, ctx.dataDir);
    // Offers follow this sorted order, not the order of the arguments: ALPHA BBS comes before BBS
    // ONE although it is written second.
    list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
  }

  // The question on row 23 after the caller has answered No `noes` times,
  // or the closing message when the offers ran out.
  std::string OfferAfter(int noes, void (*find)(DoorContext&, std::string_view), std::string_view key) {
    Type(std::string(static_cast<std::size_t>(noes), 'N'));
    // Keys run out both at a question and at the closing message, so the exit code is 1 in either
    // case and only the row tells them apart.
    EXPECT_EQ(ExitCodeOf([&] { find(ctx, key); }), 1);
    std::string row = RowTrimmed(23);
    auto yes = row.find(" Yes");  // the question without its answers
    // The cut falls on the blank directly before Yes, so the question keeps its own trailing
    // blank, as the expected texts do.
    return yes == std::string::npos ? row : row.substr(0, yes);
  }
};

TEST_F(FindTest, EveryOccurrenceIsOfferedInListOrder) {
  ShowList({{"BBS ONE", "(555)111-1111"},
            {"ALPHA BBS", "(555)222-2222"},
            {"ABCABC", "(555)333-3333"},
            {"NOTHING", "(555)444-4444"},
            {"small letters", "(555)555-5555"}});
  // Occurrences are counted, not entries: ABCABC holds ABC at its first and fourth letters and is
  // offered twice. The alpha and LETTERS cases show that case is ignored in the key as well as in
  // the stored name.
  struct Case {
    std::string key;
    std::vector<std::string> offers;  // in order; then the search is complete
  } cases[] = {
      {"BBS", {"Display info for ALPHA BBS ? ", "Display info for BBS ONE ? "}},
      {"ABC", {"Display info for ABCABC ? ", "Display info for ABCABC ? "}},
      {"alpha", {"Display info for ALPHA BBS ? "}},
      {"LETTERS", {"Display info for small letters ? "}},
      {"ABCABCABCABCABCABCAB", {}},  // longer than any name it could lie in
  };
  for (const Case& c : cases) {
    for (std::size_t n = 0; n < c.offers.size(); ++n)
      EXPECT_EQ(OfferAfter(static_cast<int>(n), FindByName, c.key), c.offers[n]) << c.key << " offer " << n;
    // One No for each offer exhausts them. For BBS, no No shows ALPHA BBS, one shows BBS ONE, and
    // two reach the closing message.
    EXPECT_EQ(OfferAfter(static_cast<int>(c.offers.size()), FindByName, c.key), kSearchCompleteText) << c.key;
  }
}

TEST_F(FindTest, APhoneKeyIsCutToThirteen) {
  ShowList({{"FIRST", "(555)123-4567"}, {"SECOND", "(555)765-4321"}});
  // The key has 15 characters; its first 13 are exactly FIRST's number, while the uncut key would
  // match nothing.
  EXPECT_EQ(OfferAfter(0, FindByPhone, "(555)123-456789"), "Display info for FIRST at (555)123-4567 ? ");
  EXPECT_EQ(OfferAfter(1, FindByPhone, "(555)123-456789"), kSearchCompleteText);
  EXPECT_EQ(OfferAfter(1, FindByPhone, "(555)"), "Display info for SECOND at (555)765-4321 ? ");
}

TEST_F(FindTest, YesShowsTheEntryAndEndsTheSearch) {
  ShowList({{"ALPHA BBS", "(555)111-1111"}, {"BBS ONE", "(555)222-2222"}});
  Type("NY ");  // No to ALPHA BBS, Yes to BBS ONE, a key for the zoom view
  FindByName(ctx, "BBS");
  EXPECT_NE(ColumnOf(3, "Zoom Mode (Display Entire Record)"), 0) << Dump();
  EXPECT_NE(ColumnOf(8, "BBS ONE"), 0);
  EXPECT_EQ(Dump().find(std::string(kSearchCompleteText)), std::string::npos);
  // An empty queue shows that the search took no more and no fewer than the three keys.
  EXPECT_TRUE(keys.Empty());
}

class FindCommandTest : public FindTest {
 protected:
  toolkit::CommandBar searchBar{crt, [] {
                                  toolkit::CommandBarSetup s;
                                  s.commandText = "Name Phone";
                                  s.descriptionText = "Search_by_partial_NAME Search_by_partial_PHONE_NUMBER";
                                  s.itemCount = 2;
                                  s.prompt = "Search Key: ";
                                  return s;
                                }()};
};

TEST_F(FindCommandTest, AnEmptyKeyIsAskedForAgain) {
  ShowList({{"ALPHA BBS", "(555)111-1111"}});
  // N picks the name search, the first Enter gives an empty key, and the second does so again, so
  // the question is still waiting when the keys end.
  Type("N\r\r");
  ASSERT_EQ(ExitCodeOf([&] { RunFindCommand(ctx, searchBar); }), 1);
  EXPECT_EQ(ColumnOf(23, "Enter partial Name of entry to find:"), 1) << Dump();
  // The question fills columns 1 to 36; with one blank after it, the bar begins at 38.
  EXPECT_EQ(Attr(38, 23), dialdex::toolkit::kTypingField.Attribute()) << "the key's bar starts one column after the question";

  Type("P\r555\r");
  ASSERT_EQ(ExitCodeOf([&] { RunFindCommand(ctx, searchBar); }), 1);
  EXPECT_EQ(ColumnOf(23, "Display info for ALPHA BBS at (555)111-1111 ? "), 1) << Dump();
}

TEST_F(FindCommandTest, TheCommandEndsWithTheListRedrawn) {
  ShowList({{"ALPHA BBS", "(555)111-1111"}});
  // After the key, N declines the only offer and the blank dismisses the closing message.
  Type("Nalpha\rN ");
  RunFindCommand(ctx, searchBar);
  EXPECT_NE(ColumnOf(8, "ALPHA BBS"), 0) << Dump();
  EXPECT_TRUE(RowBlank(23));
  EXPECT_TRUE(keys.Empty());
}

}  // namespace
}  // namespace dialdex::door
