// Board addresses: the validator, DIALDEX.ADR's own rules (a killed entry
// loses its address, a renamed one keeps it, a bad line is told and left
// out), and the address through export and import.
#include <gtest/gtest.h>

#include "list/bbs_list.h"
#include "list/address_book.h"
#include "list/board_address.h"
#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;
using door::testing::Bytes;
using door::testing::ReadFile;
using door::testing::WriteFile;

TEST(BoardAddress, AcceptsHostsAndPortsOfEachScheme) {
  // port is the number expected after parsing, so a text without one has its scheme's default
  // here: 23 for telnet, 22 for ssh, 513 for rlogin.
  struct Case {
    const char* text;
    list::Scheme scheme;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"telnet://bbs.example.org", list::Scheme::kTelnet, "bbs.example.org", 23},
      {"telnet://bbs.example.org:2323", list::Scheme::kTelnet, "bbs.example.org", 2323},
      {"ssh://10.0.0.1:65535", list::Scheme::kSsh, "10.0.0.1", 65535},
      {"ssh://host", list::Scheme::kSsh, "host", 22},
      {"rlogin://a-b.c:1", list::Scheme::kRlogin, "a-b.c", 1},
      {"rlogin://x1", list::Scheme::kRlogin, "x1", 513},
      {"telnet://[2001:db8::1]:23", list::Scheme::kTelnet, "2001:db8::1", 23},
      {"telnet://rooted.example.", list::Scheme::kTelnet, "rooted.example.", 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const list::AddressParse p = list::ParseAddress(c.text);
    // Must stop the test on failure, because the lines below read through p.address.
    ASSERT_TRUE(p.address) << p.error;
    EXPECT_EQ(p.address->scheme, c.scheme);
    // The host is kept without the brackets of an IPv6 address; FormatAddress has to put them
    // back.
    EXPECT_EQ(p.address->host, c.host);
    EXPECT_EQ(p.address->port, c.port);
    EXPECT_EQ(list::FormatAddress(*p.address), c.text);
  }
}

TEST(BoardAddress, RefusesWhatIsNoAddress) {
  // ParseAddress takes the stored form only, so capitals in the scheme and a bare host are refused
  // here although ReadAddress accepts them. The label of 64 letters is one over the DNS limit of
  // 63. The last text needs its length of 19 given, or the string would end at the zero byte and
  // the junk behind it would go untested.
  const std::string bad[] = {
      "", "bbs.example.org", "http://bbs.example.org", "TELNET://bbs.example.org", "telnet://",
      "telnet://:23", "telnet://host:0", "telnet://host:65536", "telnet://host:", "telnet://host:+23",
      "telnet://host:23x", "telnet://host:99999999999", "telnet://-host", "telnet://host-", "telnet://a..b",
      "telnet://ho st", "telnet://host/path", "telnet://user@host", "telnet://300.1.1.1", "telnet://1.2.3",
      "telnet://[::1", "telnet://[nonsense]", "telnet://[::1]x", "telnet://" + std::string(64, 'a') + ".org",
      "telnet://host\r\n", "telnet://h\tst", std::string("ssh://[::1\0junk]:22", 19),
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    const list::AddressParse p = list::ParseAddress(text);
    EXPECT_FALSE(p.address);
    EXPECT_FALSE(p.error.empty());
  }
}

// What a person gives (Add, Edit, a file to import) is read one way: a bare
// host[:port] is telnet, capitals are the same address, and what is stored
// is the one written form.
TEST(BoardAddress, GivenAddressesAreReadOneWay) {
  // A port that was given stays even when it is the default, less its leading zeros: 023 is stored
  // as 23. ssh:bbs.example.org is refused rather than read as a host named ssh with a port.
  const struct {
    const char* given;
    const char* stored;  // "" for refused
  } cases[] = {
      {"bbs.example.org:2323", "telnet://bbs.example.org:2323"},
      {"BBS.EXAMPLE.ORG", "telnet://bbs.example.org"},
      {"TELNET://BBS.EXAMPLE.ORG:023", "telnet://bbs.example.org:23"},
      {"SSH://[2001:DB8::5]:2022", "ssh://[2001:db8::5]:2022"},
      {"[2001:db8::5]", "telnet://[2001:db8::5]"},
      {"203.0.113.7:24004", "telnet://203.0.113.7:24004"},
      {"http://x", ""},
      {"bbs.example.org:0", ""},
      {"ssh:bbs.example.org", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const list::AddressParse p = list::ReadAddress(c.given);
    EXPECT_EQ(p.address ? list::FormatAddress(*p.address) : "", c.stored) << p.error;
    // A refusal must also carry a fault code, so that a caller can tell the reasons apart without
    // reading the error text.
    if (!p.address) {
      EXPECT_NE(p.fault, list::AddressFault::kNone);
    }
  }
}

TEST(AddressBook, BadLinesAreToldAndLeftOut) {
  const std::string text =
      "ALPHA\ttelnet://alpha.example:2323\r\n"
      "BETA\tsmtp://beta\r\n"
      "GAMMA\t-\timported\r\n"
      "DELTA\ttelnet://delta\tlocal\r\n"
      "ALPHA\tssh://again\r\n"
      "NO TAB HERE\r\n"
      "\r\n"
      "EPSILON\tssh://eps\timported";
  const list::AddressBookRead read = list::ParseAddressBook(text, "DIALDEX.ADR");
  // The flag is true for a line marked imported. GAMMA's "-" is read as no address, yet the entry
  // stays because of its mark, and ALPHA keeps its first address.
  const list::AddressBook expected = {{"ALPHA", {"telnet://alpha.example:2323", false}},
                                {"GAMMA", {"", true}},
                                {"EPSILON", {"ssh://eps", true}}};
  EXPECT_EQ(read.book, expected);
  ASSERT_EQ(read.problems.size(), 4u);
  EXPECT_EQ(read.problems[0].rfind("DIALDEX.ADR line 2: ", 0), 0u) << read.problems[0];
  EXPECT_EQ(read.problems[3].rfind("DIALDEX.ADR line 6: ", 0), 0u) << read.problems[3];
  // Writing the book out and reading it again must lose nothing, including the entry that has a
  // mark but no address.
  EXPECT_EQ(list::ParseAddressBook(list::AddressBookText(read.book), "x").book, expected);
}

class AddressFile : public ::testing::Test {
 protected:
  // Each test starts with two boards on the list and no address file.
  void SetUp() override { WriteFile(dir.Prefix() + "DIALDEX.DAT", Bytes({Named("ALPHA", "1"), Named("BETA", "2")})); }
  // Read from disk at every call, so a test sees what was really written and not a copy in memory.
  list::AddressBook Book() const { return list::LoadAddressBook(dir.Prefix()).book; }
  TempDir dir;
};

TEST_F(AddressFile, SetOnlyForBoardsOnTheListAndOnlyValid) {
  EXPECT_TRUE(list::SetAddress(dir.Prefix(), "ALPHA", "telnet://alpha.example"));
  // Both refusals, the unlisted name and the host with a space, must leave the file alone; the
  // exact content checked below would show a stray line.
  EXPECT_FALSE(list::SetAddress(dir.Prefix(), "NOT LISTED", "telnet://x.example"));
  EXPECT_FALSE(list::SetAddress(dir.Prefix(), "BETA", "telnet://bad host"));
  EXPECT_EQ(Book(), (list::AddressBook{{"ALPHA", {"telnet://alpha.example", false}}}));
  EXPECT_EQ(ReadFile(dir.Prefix() + "DIALDEX.ADR"), "ALPHA\ttelnet://alpha.example\r\n");
  // An empty address is a valid request: it takes the board's line out.
  EXPECT_TRUE(list::SetAddress(dir.Prefix(), "ALPHA", ""));
  EXPECT_EQ(ReadFile(dir.Prefix() + "DIALDEX.ADR"), "");
}

TEST_F(AddressFile, AKilledEntryLosesItsAddressARenamedOneKeepsIt) {
  ASSERT_TRUE(list::SetAddress(dir.Prefix(), "ALPHA", "telnet://alpha.example"));
  ASSERT_TRUE(list::SetAddress(dir.Prefix(), "BETA", "ssh://beta.example"));
  // BETA killed by a node that knows nothing of addresses: its line is not
  // shown, and goes with the next write.
  WriteFile(dir.Prefix() + "DIALDEX.DAT", Bytes({Named("ALPHA", "1")}));
  const std::vector<list::BbsRecord> after = {Named("ALPHA", "1")};
  // One address for each record, in the list's order. The book still holds BETA's line, but no
  // record asks for it.
  EXPECT_EQ(list::AddressesFor(Book(), after), std::vector<std::string>{"telnet://alpha.example"});
  EXPECT_EQ(list::AddressFor(Book(), after, "BETA"), "");

  // ALPHA renamed: its line moves with it in the same write.
  list::AddressBook book = Book();
  // The rename must come before the save, which keeps only lines whose name is among the records
  // it is given. Under the old name ALPHA's address would be dropped just as BETA's is.
  list::RenameInBook(book, "ALPHA", "ALPHA II");
  // Renaming a name the book does not have changes nothing; in particular it makes no empty line
  // for ALPHA.
  list::RenameInBook(book, "NOT THERE", "ALPHA");
  list::SaveAddressBook(dir.Prefix(), book, {Named("ALPHA II", "1")});
  EXPECT_EQ(ReadFile(dir.Prefix() + "DIALDEX.ADR"), "ALPHA II\ttelnet://alpha.example\r\n");
}

TEST_F(AddressFile, ExportCarriesAddressesImportTakesThem) {
  const std::string csvBefore = RunTool({"export", "--format", "csv", dir.Prefix()}).out;
  const std::string jsonBefore = RunTool({"export", "--format", "json", dir.Prefix()}).out;
  EXPECT_EQ(csvBefore.find("address"), std::string::npos) << "a list without addresses exports as before";
  EXPECT_EQ(jsonBefore.find("address"), std::string::npos);

  // One good and one bad entry in the same import: the good one is taken, the bad one is refused
  // whole, and the exit code is 1. Names are stored in capitals, so Gamma is looked for as GAMMA.
  const auto imported = RunTool({"import", "--format", "json", "-", dir.Prefix()},
                                R"([{"name":"Gamma","phone":"3","address":"telnet://gamma.example:2323"},
                                    {"name":"Delta","phone":"4","address":"telnet://no such"}])");
  EXPECT_EQ(imported.code, 1);
  EXPECT_NE(imported.out.find("entry 2 \"Delta\": refused: the address telnet://no such is not valid"),
            std::string::npos)
      << imported.out;
  EXPECT_EQ(Book(), (list::AddressBook{{"GAMMA", {"telnet://gamma.example:2323", true}}}));

  // One board with an address is enough to bring in the column, and then every row has it: ALPHA's
  // ends in a comma with nothing after it.
  const std::string csv = RunTool({"export", "--format", "csv", dir.Prefix()}).out;
  EXPECT_NE(csv.find(",enteredBy,address\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("ALPHA,1,,,,,,,,,,,,\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("GAMMA,3,,,,,,,,,,,,telnet://gamma.example:2323\r\n"), std::string::npos) << csv;
  const std::string json = RunTool({"export", "--format", "json", dir.Prefix()}).out;
  EXPECT_NE(json.find("\"address\": \"telnet://gamma.example:2323\""), std::string::npos) << json;
  const std::string html = RunTool({"export", "--format", "html", "--board-name", "X", dir.Prefix()}).out;
  EXPECT_NE(html.find("<a href=\"telnet://gamma.example:2323\">"), std::string::npos) << html;

  // The CSV round trip into another board keeps the address.
  TempDir other;
  // The other directory starts without a list, so the CSV alone has to supply both the boards and
  // the address.
  ASSERT_EQ(RunTool({"import", "--format", "csv", "-", other.Prefix()}, csv).code, 0);
  EXPECT_EQ(list::LoadAddressBook(other.Prefix()).book.at("GAMMA").address, "telnet://gamma.example:2323");
}

TEST_F(AddressFile, CheckTellsTheSideFilesLinesItCannotRead) {
  // One good line and one bad, so the line number in the message must be the file's own count and
  // not the count of problems.
  WriteFile(dir.Prefix() + "DIALDEX.ADR", "ALPHA\ttelnet://alpha.example\r\nBETA\tftp://beta\r\n");
  WriteFile(dir.Prefix() + "DIALDEX.RCH", "ALPHA\tyesterday\t-\t-\t0\t\r\n");
  const auto run = RunTool({"check", dir.Prefix()});
  EXPECT_EQ(run.code, 1);
  // The whole output is compared, so a message about ALPHA's good address would fail the test. The
  // address file is reported before DIALDEX.RCH, each with its full path.
  EXPECT_EQ(run.out, dir.Prefix() + "DIALDEX.ADR line 2: the scheme 'ftp' is not telnet, ssh or rlogin\n" +
                         dir.Prefix() + "DIALDEX.RCH line 1: a time that is not YYYY-MM-DDTHH:MM:SSZ or -\n");
}

}  // namespace
}  // namespace dialdex::listtool
