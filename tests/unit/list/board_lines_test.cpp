// The side files follow the boards through every change of the list: a
// killed board's lines go with it, a renamed one's move, an added one starts
// with none, and nothing a gone board left can mark another.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "list/board_lines.h"
#include "list/entry_name.h"
#include "list/list_lock.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"

namespace dialdex::list {
namespace {

using door::testing::Named;

// One board's line in each side file.
std::string Adr(const std::string& name, const std::string& address, bool imported = false) {
  return name + "\t" + address + (imported ? "\timported" : "") + "\r\n";
}
std::string Rch(const std::string& name, int failures) {
  return name + "\t2026-01-02T03:04:05Z\t-\t2026-01-02T03:04:05Z\t" + std::to_string(failures) + "\t\r\n";
}

BbsList Sorted(const std::string& prefix) {
  BbsList l;
  Load(l, prefix);
  Sort(l, 1, static_cast<std::uint16_t>(l.Count()));
  return l;
}

struct Case {
  const char* what;
  std::string adr, rch;  // before
  std::function<void(const std::string& prefix)> change;
  std::string adrAfter, rchAfter;
};

TEST(BoardLines, FollowEveryChangeOfTheList) {
  // The list before each change: A, GONE is not on it (its lines were left
  // by a list written elsewhere), B came in by an import.
  const std::vector<BbsRecord> list = {Named("A", "1"), Named("B", "2"), Named("C", "3")};
  const std::string adr = Adr("A", "telnet://a.example") + Adr("B", "telnet://b.example", true) +
                          Adr("GONE", "telnet://gone.example", true);
  const std::string rch = Rch("A", 1) + Rch("B", 2) + Rch("GONE", 3);
  auto rename = [](const char* from, const char* to, bool saved = true) {
    return [=](const std::string& prefix) {
      const BbsList shown = Sorted(prefix);
      for (int n = 1; n <= shown.Count(); ++n)
        if (shown.Entry(n).name.Str() == from) {
          BbsRecord after = shown.Entry(n);
          after.name.Assign(to);
          ASSERT_EQ(ReplaceMatching(prefix, shown.Entry(n), after, shown), saved);
        }
    };
  };
  const Case cases[] = {
      {"a kill drops the killed board's lines and any a gone board left", adr, rch,
       [](const std::string& prefix) { ASSERT_TRUE(KillMatching(prefix, Sorted(prefix), 2)); },
       Adr("A", "telnet://a.example"), Rch("A", 1)},
      {"a rename moves the board's lines, its import mark too", adr, rch, rename("B", "BB"),
       Adr("A", "telnet://a.example") + Adr("BB", "telnet://b.example", true), Rch("A", 1) + Rch("BB", 2)},
      {"a local board renamed to a gone board's name takes none of its lines", adr, rch, rename("C", "GONE"),
       Adr("A", "telnet://a.example") + Adr("B", "telnet://b.example", true), Rch("A", 1) + Rch("B", 2)},
      {"nor when it had lines of its own", adr, rch, rename("A", "GONE"),
       Adr("B", "telnet://b.example", true) + Adr("GONE", "telnet://a.example"), Rch("B", 2) + Rch("GONE", 1)},
      {"renamed to another board's name: refused, nothing written", adr, rch, rename("C", "B", false), adr, rch},
      {"an added board starts with no lines, whatever its name held", adr, rch,
       [](const std::string& prefix) { ASSERT_EQ(AppendEntries(prefix, {Named("GONE", "9")}), 1); },
       Adr("A", "telnet://a.example") + Adr("B", "telnet://b.example", true), Rch("A", 1) + Rch("B", 2)},
      {"an edit that renames nothing leaves files of only listed boards alone", Adr("A", "telnet://a.example"),
       Rch("A", 1), rename("B", "B"), Adr("A", "telnet://a.example"), Rch("A", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes(list));
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR", c.adr);
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH", c.rch);
    ASSERT_NO_FATAL_FAILURE(c.change(dir.Prefix()));
    EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.ADR"), c.adrAfter);
    EXPECT_EQ(door::testing::ReadFile(dir.Prefix() + "DIALDEX.RCH"), c.rchAfter);
  }
}

TEST(BoardLines, AListWithoutSideFilesGetsNone) {
  test_support::TempDir dir;
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({Named("A"), Named("B")}));
  ASSERT_TRUE(KillMatching(dir.Prefix(), Sorted(dir.Prefix()), 1));
  ASSERT_EQ(AppendEntries(dir.Prefix(), {Named("C")}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "DIALDEX.ADR"));
  EXPECT_FALSE(std::filesystem::exists(dir / "DIALDEX.RCH"));
}

TEST(EntryName, OneFormForNamesThatReadTheSame) {
  const struct {
    const char* typed;
    const char* normal;
  } cases[] = {
      {"ALPHA BOARD", "ALPHA BOARD"},
      {"ALPHA BOARD ", "ALPHA BOARD"},
      {" ALPHA BOARD", "ALPHA BOARD"},
      {"ALPHA  BOARD", "ALPHA BOARD"},
      {"ALPHA\xFF" "BOARD", "ALPHA BOARD"},       // CP437's no-break space
      {"\xFF ALPHA \xFF\xFF BOARD\xFF", "ALPHA BOARD"},
      {"   ", ""},
      {"", ""},
      {"ALPHA\tBOARD", "ALPHA\tBOARD"},          // a tab is no blank of a name
      // Cut to the field: a blank the cut leaves at the end goes.
      {"ABCDEFGHIJKLMNOPQRSTUVWX YZ", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"A    BCDEFGHIJKLMNOPQRSTUVWXYZ", "A BCDEFGHIJKLMNOPQRSTUVWX"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalName(c.typed), c.normal) << '"' << c.typed << '"';
}

}  // namespace
}  // namespace dialdex::list
