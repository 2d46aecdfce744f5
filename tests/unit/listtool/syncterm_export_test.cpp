// The SyncTERM dialing directory read back by a reader of the format as the
// documentation describes it: [section] lines open an entry, key=value lines
// belong to the last section.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <map>
#include <sstream>

#include "list/address_book.h"
#include "list/reachability.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/run_tool.h"

namespace dialdex::listtool {
namespace {

using Directory = std::map<std::string, std::map<std::string, std::string>>;

// Strict: every line is blank, a section or a key of a section; a section or
// key twice is a fault of the writer.
Directory ReadDialingDirectory(const std::string& text) {
  // Faults are reported with EXPECT and reading goes on, so one run shows all of them and the
  // caller still gets a directory to compare.
  Directory d;
  std::string section;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline removes only the LF, so a proper blank line arrives as a lone CR; a line that is
    // really empty ended in a bare LF and is a fault.
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      EXPECT_EQ(line.back(), ']') << line;
      // Drops the first and last characters: "[SSH BOARD]" gives "SSH BOARD".
      section = line.substr(1, line.size() - 2);
      EXPECT_EQ(section.find_first_of("[]"), std::string::npos) << line;
      EXPECT_FALSE(d.contains(section)) << "section twice: " << section;
      // Enters the section even if no key follows, so a section without keys still shows up in a
      // comparison.
      d[section];
      continue;
    }
    // The first '=' divides the line; further ones belong to the value.
    const std::size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << line;
    EXPECT_FALSE(section.empty()) << "a key before any section: " << line;
    // EXPECT did not stop the function. With no '=' found, eq + 1 wraps to 0 and the whole line
    // would be stored as both key and value.
    if (eq == std::string::npos || section.empty()) continue;
    EXPECT_FALSE(d[section].contains(line.substr(0, eq))) << line;
    d[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return d;
}

// One board for each way an entry can come out: an address wins over the phone, a phone alone
// makes a modem entry, and a board with neither, NOTHING, is left out.
TEST(SyncTermExport, AddressesAsTheirConnectionModemEntriesKeepThePhone) {
  test_support::TempDir dir;
  list::BbsRecord withComment = door::testing::Named("TELNET BOARD", "(555)111-1111");
  withComment.comment1.Assign("OPEN 24 HOURS");
  // A section name cannot hold square brackets, so the export has to replace them: "[ODD] BOARD"
  // comes out as "(ODD) BOARD".
  list::BbsRecord odd = door::testing::Named("[ODD] BOARD", "");
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({withComment, door::testing::Named("SSH BOARD", "2"),
                                                 door::testing::Named("RLOGIN BOARD", "3"),
                                                 door::testing::Named("MODEM BOARD", "(555)444-4444"), odd,
                                                 door::testing::Named("NOTHING", "")}));
  // Two addresses name no port and must get their scheme's default, 23 for telnet and 513 for
  // rlogin. The brackets around the IPv6 address belong to the URL and are gone in the export.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "TELNET BOARD\ttelnet://bbs.example.org\r\n"
                           "SSH BOARD\tssh://[2001:db8::5]:2022\r\n"
                           "RLOGIN BOARD\trlogin://10.1.2.3\r\n"
                           "[ODD] BOARD\ttelnet://odd.example:2323\r\n");
  const auto run = testing::RunTool({"export", "--format", "syncterm", dir.Prefix()});
  ASSERT_EQ(run.code, 0) << run.err;
  // The maps are compared whole, so an extra section or key fails as surely as a missing one. They
  // sort by name, so the order of entries in the output is not tested.
  const Directory expected = {
      {"TELNET BOARD",
       {{"ConnectionType", "Telnet"}, {"Address", "bbs.example.org"}, {"Port", "23"}, {"Comment", "OPEN 24 HOURS"}}},
      {"SSH BOARD", {{"ConnectionType", "SSH"}, {"Address", "2001:db8::5"}, {"Port", "2022"}}},
      {"RLOGIN BOARD", {{"ConnectionType", "RLogin"}, {"Address", "10.1.2.3"}, {"Port", "513"}}},
      {"MODEM BOARD", {{"ConnectionType", "Modem"}, {"Address", "(555)444-4444"}}},
      {"(ODD) BOARD", {{"ConnectionType", "Telnet"}, {"Address", "odd.example"}, {"Port", "2323"}}},
  };
  EXPECT_EQ(ReadDialingDirectory(run.out), expected) << run.out;
}

// The directory as the terminal's own reader takes it: a section whose name
// matches an earlier one ignoring case is passed over, a name ends at '|',
// and keys are found without regard to case.
Directory ReadAsTheTerminalDoes(const std::string& text) {
  Directory d;
  // Kept apart from the directory, so lookups ignore case while the result still shows the name as
  // written.
  std::map<std::string, std::string> byFolded;  // folded name -> the name kept
  std::string* section = nullptr;
  std::map<std::string, std::string>* keys = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // The count leaves out the opening bracket: in "[A]" the ']' is at 2, so one character is
      // taken.
      std::string name = line.substr(1, line.find(']') - 1);
      // "A|B" is cut to "A"; without a '|' find gives npos and the name stays whole.
      name = name.substr(0, name.find('|'));
      std::string folded = name;
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which a plain char above 127 can be.
      for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Cleared before the test for a repeated name, so the keys of a passed-over section are
      // dropped and do not land in the section before it.
      keys = nullptr;
      if (byFolded.contains(folded)) continue;  // the first of the name wins
      byFolded[folded] = name;
      // The pointer stays good while more sections are added, since a std::map does not move its
      // elements.
      keys = &d[name];
      section = &byFolded[folded];
      continue;
    }
    const std::size_t eq = line.find('=');
    // emplace leaves an existing key alone, so the first of two equal keys wins; the strict reader
    // above reports that as a fault instead.
    if (keys != nullptr && section != nullptr && eq != std::string::npos) keys->emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return d;
}

TEST(SyncTermExport, NamesTheTerminalWouldMergeStayApartAndInternetOnlyLeavesModemsOut) {
  test_support::TempDir dir;
  // Names the door keeps apart (its names are unique as stored, with case)
  // but the terminal would not.
  std::vector<list::BbsRecord> records = {
      door::testing::Named("FOO", "1"),  door::testing::Named("Foo", "2"),
      door::testing::Named("A|B", "3"),  door::testing::Named("A", "4"),
      door::testing::Named("MODEM ONE", "(555)111-1111"), door::testing::Named("modem two", "(555)222-2222")};
  // FOO has both a comment and a history, to show how the two share the one Comment key.
  records[0].comment1.Assign("OPEN 24 HOURS");
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes(records));
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "FOO\ttelnet://foo.example\r\nFoo\tssh://foo2.example\r\n"
                           "A|B\ttelnet://ab.example:2323\r\nA\trlogin://a.example\r\n");
  // The history's last day is taken from the clock, so it ends today whenever the test is run; a
  // fixed date would age.
  const std::string today = list::FormatDate(std::time(nullptr));
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.HIS", "FOO\t2026-01-05\t" + today + "\tUUUD\r\n");

  const auto all = testing::RunTool({"export", "--format", "syncterm", dir.Prefix()});
  ASSERT_EQ(all.code, 0) << all.err;
  const Directory read = ReadAsTheTerminalDoes(all.out);
  // Six records in, six sections out. A merge would make this smaller: FOO with Foo by case, or
  // A|B with A by the cut at '|'.
  ASSERT_EQ(read.size(), 6u) << all.out;
  EXPECT_EQ(read.at("FOO").at("Address"), "foo.example");
  // UUUD is three days up and one down, hence 3 of 4, added in parentheses after the board's own
  // comment.
  EXPECT_EQ(read.at("FOO").at("Comment"), "OPEN 24 HOURS (Up 3 of the last 4 days)");
  // The history's first date, with the day padded by a blank to two places.
  EXPECT_EQ(read.at("FOO").at("Added"), "Jan  5 2026 00:00:00");
  // The first of the clashing names keeps its spelling and the later one gets a number.
  EXPECT_EQ(read.at("Foo (2)").at("Address"), "foo2.example");
  // With '!' in place of '|' the name is no longer cut, which leaves "A" free for the board really
  // called that.
  EXPECT_EQ(read.at("A!B").at("Port"), "2323");
  EXPECT_EQ(read.at("A").at("ConnectionType"), "RLogin");
  EXPECT_EQ(read.at("MODEM ONE").at("ConnectionType"), "Modem");
  EXPECT_EQ(read.at("modem two").at("Address"), "(555)222-2222");

  const auto internet = testing::RunTool({"export", "--format", "syncterm", "--internet-only", dir.Prefix()});
  ASSERT_EQ(internet.code, 0) << internet.err;
  const Directory online = ReadAsTheTerminalDoes(internet.out);
  // The six boards less the two that have only a phone.
  EXPECT_EQ(online.size(), 4u) << internet.out;
  for (const auto& [name, keys] : online) EXPECT_NE(keys.at("ConnectionType"), "Modem") << name;
  // Searches the raw text, since the reader would hide a section it passes over. The board names
  // are spelled MODEM and modem, so they could not match.
  EXPECT_EQ(internet.out.find("Modem"), std::string::npos);

  // With another format the option is refused and not silently ignored.
  const auto notSyncterm = testing::RunTool({"export", "--format", "json", "--internet-only", dir.Prefix()});
  EXPECT_EQ(notSyncterm.code, 64);
  EXPECT_NE(notSyncterm.err.find("--internet-only is for --format syncterm"), std::string::npos) << notSyncterm.err;
}

}  // namespace
}  // namespace dialdex::listtool
