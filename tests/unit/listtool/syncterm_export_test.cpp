// The SyncTERM dialing directory read back by a reader of the format as the
// documentation describes it: [section] lines open an entry, key=value lines
// belong to the last section.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "list/address_book.h"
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
  // Faults are reported with EXPECT, which does not stop the function, so reading goes on and one
  // run can show several of them.
  Directory d;
  std::string section;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline takes off the LF only, so a proper line still ends in CR here, and even a blank one
    // is not empty. An empty string at this point means a bare LF.
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      EXPECT_EQ(line.back(), ']') << line;
      // Drops the first and last characters, the two brackets; a bracket left inside the name is a
      // fault.
      section = line.substr(1, line.size() - 2);
      EXPECT_EQ(section.find_first_of("[]"), std::string::npos) << line;
      EXPECT_FALSE(d.contains(section)) << "section twice: " << section;
      // Creates the entry at once, so a section without keys still appears in the result.
      d[section];
      continue;
    }
    const std::size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << line;
    EXPECT_FALSE(section.empty()) << "a key before any section: " << line;
    // Without this, a line with no "=" would be split at npos, and a stray key would be stored
    // under an empty section name.
    if (eq == std::string::npos || section.empty()) continue;
    EXPECT_FALSE(d[section].contains(line.substr(0, eq))) << line;
    // Split at the first "=", so a value may contain others.
    d[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return d;
}

// Covers each kind of entry. TELNET BOARD has a phone and an address, and the address wins; MODEM
// BOARD has only its phone, which becomes the Address, without a Port. NOTHING has neither and is
// left out.
TEST(SyncTermExport, AddressesAsTheirConnectionModemEntriesKeepThePhone) {
  test_support::TempDir dir;
  list::BbsRecord withComment = door::testing::Named("TELNET BOARD", "(555)111-1111");
  withComment.comment1.Assign("OPEN 24 HOURS");
  list::BbsRecord odd = door::testing::Named("[ODD] BOARD", "");
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({withComment, door::testing::Named("SSH BOARD", "2"),
                                                 door::testing::Named("RLOGIN BOARD", "3"),
                                                 door::testing::Named("MODEM BOARD", "(555)444-4444"), odd,
                                                 door::testing::Named("NOTHING", "")}));
  // Two addresses name no port and are expected with 23 for telnet and 513 for rlogin. The IPv6
  // address loses its brackets, and 2022 after them becomes the Port.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "TELNET BOARD\ttelnet://bbs.example.org\r\n"
                           "SSH BOARD\tssh://[2001:db8::5]:2022\r\n"
                           "RLOGIN BOARD\trlogin://10.1.2.3\r\n"
                           "[ODD] BOARD\ttelnet://odd.example:2323\r\n");
  const auto run = testing::RunTool({"export", "--format", "syncterm", dir.Prefix()});
  ASSERT_EQ(run.code, 0) << run.err;
  // Square brackets in a name would break the section line, so "[ODD] BOARD" is expected with
  // round ones. Both sides are maps: the order of entries and keys in the file is not checked.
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

}  // namespace
}  // namespace dialdex::listtool
