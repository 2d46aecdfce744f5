// import --update: what an exported file from another board may change, and
// what it may not.
#include <gtest/gtest.h>

#include "list/address_book.h"
#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;

// Takes the record by value and returns the changed copy, so it can wrap `Named` in an
// initializer. The sysop text gives the updates a field to differ in.
BbsRecord With(BbsRecord r, const char* sysop) {
  r.sysop.Assign(sysop);
  return r;
}

// `out` is the whole of standard output. Changes held back from this board's own entry leave the
// code at 0; a refused entry makes it 1.
struct UpdateCase {
  const char* what;
  std::string file;  // JSON
  int code;
  std::string out;
  std::vector<BbsRecord> after;
  list::AddressBook book;  // DIALDEX.ADR afterwards
};

TEST(ImportUpdate, RuleTable) {
  // OURS was entered here; THEIRS came in by an earlier import.
  const std::vector<BbsRecord> before = {With(Named("OURS", "1"), "ME"), With(Named("THEIRS", "2"), "YOU")};
  // The `true` is the imported mark, and it decides who may change an entry. THEIRS has it and can
  // be updated; OURS has no line in the book at all, which makes it this board's own.
  const list::AddressBook bookBefore = {{"THEIRS", {"telnet://theirs.example", true}}};
  // Entries are matched by name with letter case and blanks evened out, so "theirs" finds THEIRS
  // and a no-break space before OURS makes no new board. A field with the same value gives no
  // line: phone "2" in the first row goes unmentioned. New texts are compared and shown as they
  // would be stored, hence "NEW SYSOP". In the row with port 0 the sysop "X" would be a valid
  // change, but it must not be applied, because an entry is taken whole or refused whole.
  const UpdateCase cases[] = {
      {"a changed field is applied and reported",
       R"([{"name":"theirs","phone":"2","sysop":"New Sysop","address":"ssh://theirs.example:22"}])", 0,
       "entry 1 \"theirs\": sysop: \"YOU\" -> \"NEW SYSOP\"\n"
       "entry 1 \"theirs\": address: \"telnet://theirs.example\" -> \"ssh://theirs.example:22\"\n"
       "1 entry read: 0 added, 1 updated, 0 unchanged, 0 this board's own (not changed), 0 refused\n",
       {With(Named("OURS", "1"), "ME"), With(Named("THEIRS", "2"), "NEW SYSOP")},
       {{"THEIRS", {"ssh://theirs.example:22", true}}}},
      {"this board's own entry is never changed, only reported",
       R"([{"name":"OURS","phone":"9","sysop":"VANDAL","address":"telnet://evil.example"}])", 0,
       "entry 1 \"OURS\": this board's own entry, not changed: phone: \"1\" -> \"9\"\n"
       "entry 1 \"OURS\": this board's own entry, not changed: sysop: \"ME\" -> \"VANDAL\"\n"
       "entry 1 \"OURS\": this board's own entry, not changed: address: \"\" -> \"telnet://evil.example\"\n"
       "1 entry read: 0 added, 0 updated, 0 unchanged, 1 this board's own (not changed), 0 refused\n",
       before, bookBefore},
      {"an unknown entry is added and marked imported",
       R"([{"name":"new","phone":"3","address":"rlogin://new.example"}])", 0,
       "entry 1 \"new\": added\n"
       "1 entry read: 1 added, 0 updated, 0 unchanged, 0 this board's own (not changed), 0 refused\n",
       {before[0], before[1], Named("NEW", "3")},
       {{"THEIRS", {"telnet://theirs.example", true}}, {"NEW", {"rlogin://new.example", true}}}},
      {"a file without an entry kills nothing; empty texts blank nothing",
       R"([{"name":"THEIRS","phone":"","sysop":""}])", 0,
       "1 entry read: 0 added, 0 updated, 1 unchanged, 0 this board's own (not changed), 0 refused\n", before,
       bookBefore},
      {"another board's phone number is refused",
       R"([{"name":"THEIRS","phone":"1"}])", 1,
       "entry 1 \"THEIRS\": refused: the phone number 1 is on file already (OURS)\n"
       "1 entry read: 0 added, 0 updated, 0 unchanged, 0 this board's own (not changed), 1 refused\n",
       before, bookBefore},
      {"a bad address refuses the entry whole",
       R"([{"name":"THEIRS","sysop":"X","address":"telnet://bad:0"}])", 1,
       "entry 1 \"THEIRS\": refused: the address telnet://bad:0 is not valid: the port '0' is not a number from 1 "
       "to 65535\n"
       "1 entry read: 0 added, 0 updated, 0 unchanged, 0 this board's own (not changed), 1 refused\n",
       before, bookBefore},
      {"a look-alike of this board's own name is that entry, not a new board",
       R"([{"name":"OURS ","phone":"7"},{"name":" ours","phone":"8"},{"name":"\u00a0OURS","phone":"9"}])", 0,
       "entry 1 \"OURS \": this board's own entry, not changed: phone: \"1\" -> \"7\"\n"
       "entry 2 \" ours\": this board's own entry, not changed: phone: \"1\" -> \"8\"\n"
       "entry 3 \"\u00a0OURS\": this board's own entry, not changed: phone: \"1\" -> \"9\"\n"
       "3 entries read: 0 added, 0 updated, 0 unchanged, 3 this board's own (not changed), 0 refused\n",
       before, bookBefore},
  };
  // Every row starts from the same two records and the same book, in a new directory, so rows can
  // be added or moved without touching the others.
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes(before));
    // The book has to be there before the run. Without its mark THEIRS would count as this board's
    // own and the update rows would change nothing.
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR", list::AddressBookText(bookBefore));
    const auto run = testing::RunTool({"import", "--update", "--format", "json", "-", dir.Prefix()}, c.file);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.out);
    // The whole list is compared, so a row also fails if the other board's record changes or the
    // order does.
    EXPECT_TRUE(door::testing::ReadFile(dir.Prefix() + "DIALDEX.DAT") == door::testing::Bytes(c.after))
        << "the list file differs";
    // The book is read back through its parser rather than compared as text, so this checks names,
    // addresses and marks but not the file's layout.
    EXPECT_EQ(list::LoadAddressBook(dir.Prefix()).book, c.book);
  }
}

// Edit may give an entry another's name; a mark kept by name cannot then say
// which of the two came in by an import, so neither is changed.
TEST(ImportUpdate, ANameTwoEntriesShareIsRefused) {
  test_support::TempDir dir;
  // The second name ends in a blank, so the records differ as stored but count as one name.
  // Different phone numbers and sysops would show which of the two had been changed.
  const std::vector<BbsRecord> before = {With(Named("TWIN", "1"), "ME"), With(Named("TWIN ", "2"), "YOU")};
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes(before));
  // The "-" stands where an address would be, so this line carries the imported mark alone. It is
  // written for "TWIN " with the blank, yet it cannot single that entry out.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR", "TWIN \t-\timported\r\n");
  const auto run = testing::RunTool({"import", "--update", "--format", "json", "-", dir.Prefix()},
                                    R"([{"name":"twin","sysop":"VANDAL"}])");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "entry 1 \"twin\": refused: 2 entries on file have that name\n"
            "1 entry read: 0 added, 0 updated, 0 unchanged, 0 this board's own (not changed), 1 refused\n");
  // Had the update gone to either record, VANDAL would stand in place of ME or YOU.
  EXPECT_TRUE(door::testing::ReadFile(dir.Prefix() + "DIALDEX.DAT") == door::testing::Bytes(before));
}

}  // namespace
}  // namespace dialdex::listtool
