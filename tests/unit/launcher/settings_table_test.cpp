// docs/settings.md is the one list of what configures each program: its table
// must name exactly what the programs' readers read.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "door/door_settings.h"
#include "launcher/door_environment.h"
#include "launcher/settings.h"
#include "platform/pc/pc_settings.h"
#include "platform/terminal/terminal_settings.h"
#include "present_host/present_host_settings.h"

namespace dialdex {
namespace {

using Names = std::set<std::string>;

// program -> "from name" for every row of the table.
std::map<std::string, Names> DocumentedSettings() {
  // DIALDEX_SOURCE_DIR has to be a string literal, since it is joined to the path at compile time.
  // If the file cannot be opened, the first getline fails and the map comes back empty, which the
  // docs test checks for.
  std::ifstream in(DIALDEX_SOURCE_DIR "/docs/settings.md");
  std::map<std::string, Names> rows;
  // Backticks go first, then the outer spaces, so a cell holding a quoted PATH between blanks
  // becomes plain PATH. A blank cell gives an empty string; without the npos test substr would
  // throw.
  const auto cell = [](std::string text) {
    std::string out;
    for (char c : text)
      if (c != '`') out += c;
    const auto first = out.find_first_not_of(' '), last = out.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
  };
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| ") || line.starts_with("| program") || line.starts_with("|---")) continue;
    std::vector<std::string> cells;
    // The leading bar is dropped so that cell 0 is the program and not an empty text. The row "|
    // dosadapt | environment | PATH |" is stored under dosadapt as "environment PATH".
    std::stringstream parts(line.substr(1));
    for (std::string part; std::getline(parts, part, '|');) cells.push_back(cell(part));
    if (cells.size() < 3) continue;
    rows[cells[0]].insert(cells[1] + " " + cells[2]);
  }
  return rows;
}

// What a reader asks for, a drive's 26 names as their one pattern.
template <typename Reader>
Names AskedBy(Reader read) {
  Names asked;
  // Answering nullptr makes each variable look unset while its name is kept. A name asked for only
  // once another is set would not be seen here.
  read([&asked](const char* name) -> const char* {
    std::string n = name;
    // The prefix is 14 characters, so a length of 15 means one more: DIALDEX_DRIVE_C and
    // DIALDEX_DRIVE_D both become the one pattern.
    if (n.starts_with("DIALDEX_DRIVE_") && n.size() == 15) n = "DIALDEX_DRIVE_<LETTER>";
    asked.insert(n);
    return nullptr;
  });
  return asked;
}

template <typename List>
Names Env(const List& list) {
  Names out;
  for (const auto& name : list) out.insert(std::string(name));
  return out;
}

// Source, one space, name: the form DocumentedSettings builds from cells 1 and 2, so both sides
// compare as plain strings.
Names Tagged(const Names& names, const std::string& from) {
  Names out;
  for (const std::string& n : names) out.insert(from + " " + n);
  return out;
}

Names Join(std::initializer_list<Names> parts) {
  Names out;
  for (const Names& p : parts) out.insert(p.begin(), p.end());
  return out;
}

TEST(SettingsTable, EachReaderReadsExactlyTheNamesItLists) {
  EXPECT_EQ(AskedBy([](const platform::EnvironmentLookup& l) { platform::ReadPcSettings(l); }),
            Env(platform::kPcVariables));
  EXPECT_EQ(AskedBy([](const platform::EnvironmentLookup& l) { platform::ReadTerminalSettings(l); }),
            Env(platform::kTerminalVariables));
  EXPECT_EQ(AskedBy([](const platform::EnvironmentLookup& l) { door::ReadDoorSettings(l); }),
            Env(door::kDoorVariables));
  EXPECT_EQ(AskedBy([](const platform::EnvironmentLookup& l) { present_host::ReadPresentHostSettings(l); }),
            Env(present_host::kPresentHostVariables));
}

TEST(SettingsTable, TheDocsNameWhatEveryProgramReads) {
  const Names pc = Env(platform::kPcVariables), terminal = Env(platform::kTerminalVariables);
  // What the mains read themselves, beside the readers.
  const std::map<std::string, Names> expected = {
      {"dialdex", Tagged(Join({pc, terminal, Env(door::kDoorVariables), Env(present_host::kPresentHostVariables)}),
                         "environment")},
      {"dialdex-config", Tagged(Join({pc, terminal}), "environment")},
      {"dialdex-list", Tagged(Join({pc, {"SLBBS"}}), "environment")},
      {"dialdex-monitor", Tagged(pc, "environment")},
      {"dosadapt", Tagged(Join({pc, {"DIALDEX_ESCAPE_CONTROLS", "PATH"}}), "environment")},
      {"dialdex-call", Tagged({"TERM"}, "environment")},
      {"dialdex-session", Join({Tagged(Join({Env(launcher::kPassedToDoor), {"DIALDEX_SOCKET_UNIT"}}), "environment"),
                                Tagged(Env(launcher::kSettingKeys), "settings file")})},
  };
  const std::map<std::string, Names> documented = DocumentedSettings();
  ASSERT_FALSE(documented.empty()) << "no table in docs/settings.md";
  // The maps must match both ways: a program or a name found on one side only fails, be it in the
  // docs or in the code.
  EXPECT_EQ(documented, expected);
}

// The launcher's list of keys is the parser's: every key on it is taken, and
// a key not on it is refused.
TEST(SettingsTable, EveryListedLauncherKeyIsOneTheFileMayHold) {
  for (std::string_view key : launcher::kSettingKeys) {
    // The value 1 does not suit every key: offer_syncterm = 1 is refused for its value. So only
    // the unknown setting error counts as a failure here.
    const launcher::SettingsResult r = launcher::ParseLauncherSettings(std::string(key) + " = 1\n");
    EXPECT_EQ(r.error.find("unknown setting"), std::string::npos) << key << ": " << r.error;
  }
  EXPECT_NE(launcher::ParseLauncherSettings("dialdex_log = x\n").error.find("unknown setting"), std::string::npos);
}

}  // namespace
}  // namespace dialdex
