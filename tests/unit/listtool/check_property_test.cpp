// Every list the door and the tools can make passes the list check: random
// sequences of Add, Edit, Kill, import and import --update, through the
// list-level functions those commands use, each followed by the check.
// DIALDEX_PROPERTY_SEED replays one sequence (its seed is printed on failure).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "door/address_question.h"
#include "door/entry_form.h"
#include "list/address_book.h"
#include "list/bbs_list.h"
#include "list/duplicate_check.h"
#include "list/list_lock.h"
#include "list/reachability.h"
#include "listtool/import_update.h"
#include "listtool/list_check.h"
#include "listtool/list_import.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"

namespace dialdex::listtool {
namespace {

constexpr int kSequences = 200;
constexpr int kSteps = 14;

// Few names and phones, so that changes run into each other often; blanks
// and letter case as callers and files type them.
const std::vector<std::string> kNames = {"ALPHA", "alpha", "ALPHA  BOARD", " alpha board ", "BETA", "Gamma", "", "Z"};
const std::vector<std::string> kPhones = {"(555)111", "(555)222", "(555)333", "", "111"};
const std::vector<std::string> kAddresses = {"", "", "telnet://a.example", "ssh://b.example:22", "c.example:2323"};
const std::vector<std::string> kHours = {"", "24 HOURS", "nights"};

class Sequence {
 public:
  Sequence(std::uint32_t seed, const std::string& dataDir) : random_(seed), dir_(dataDir) {}

  // One command, described for the trace.
  std::string Step() {
    switch (Pick(6)) {
      case 0:
      case 1: return Add();
      case 2: return Edit();
      case 3: return Kill();
      case 4: return Import(false);
      default: return Import(true);
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  const std::string& From(const std::vector<std::string>& pool) { return pool[static_cast<std::size_t>(Pick(static_cast<int>(pool.size())))]; }

  list::BbsList Shown() const {
    list::BbsList shown;
    list::Load(shown, dir_);
    list::Sort(shown, 1, static_cast<std::uint16_t>(shown.Count()));
    return shown;
  }

  // What the form stores from what a caller typed.
  list::BbsRecord Typed(list::BbsRecord entry, bool name, bool phone) {
    door::EntryTexts texts = list::TextsOf(entry);
    if (name) texts[static_cast<std::size_t>(list::Field::kName)] = From(kNames);
    if (phone) texts[static_cast<std::size_t>(list::Field::kPhone)] = From(kPhones);
    texts[static_cast<std::size_t>(list::Field::kHours)] = From(kHours);
    door::StoreTexts(entry, texts);
    return entry;
  }

  // The Add command: each new entry checked against the file as read at its
  // start and the Add's earlier ones, then appended at the end.
  std::string Add() {
    list::BbsList list;
    list::Load(list, dir_);
    std::vector<list::BbsRecord> added;
    std::vector<std::string> addresses;
    for (int k = 1 + Pick(3); k > 0 && list.Count() < list::kMaxEntries; --k) {
      list::BbsRecord candidate = Typed({}, true, true);
      if (list::FindDuplicate(list.entries, list.entries.size(), candidate) != 0) continue;
      candidate.enteredBy.Assign("CALLER");
      list.entries.push_back(candidate);
      added.push_back(candidate);
      addresses.push_back(door::ReadAddressAnswer(From(kAddresses)).address);
    }
    if (added.empty()) return "add (refused)";
    const int appended = list::AppendEntries(dir_, added);
    door::GiveAddresses(dir_, added, appended, addresses);
    return "add " + std::to_string(appended);
  }

  // The Edit command: one entry of the list as shown, refused when it would
  // take another entry's name or phone.
  std::string Edit() {
    const list::BbsList shown = Shown();
    if (shown.Count() == 0) return "edit (empty)";
    const int n = 1 + Pick(shown.Count());
    const list::BbsRecord before = shown.Entry(n);
    list::BbsRecord after = Typed(before, Pick(2) == 0, Pick(2) == 0);
    after.enteredBy.Assign("EDITOR");
    if (list::FindEditDuplicate(shown.entries, n, before, after) != 0) return "edit (refused)";
    const std::string address = list::AddressOnFile(dir_, shown.entries, before.name.Str());
    if (!list::ReplaceMatching(dir_, before, after, shown)) return "edit (not saved)";
    door::GiveAddress(dir_, after.name.Str(), Pick(3) == 0 ? door::ReadAddressAnswer(From(kAddresses)).address : address);
    return "edit " + std::to_string(n);
  }

  std::string Kill() {
    const list::BbsList shown = Shown();
    const int k = 1 + Pick(std::max(shown.Count(), 1));
    return list::KillMatching(dir_, shown, k) ? "kill " + std::to_string(k) : "kill (refused)";
  }

  // dialdex-list import, with or without --update, of a few entries.
  std::string Import(bool update) {
    std::vector<ParsedEntry> entries(static_cast<std::size_t>(1 + Pick(4)));
    for (ParsedEntry& e : entries) {
      e.texts[list::FieldIndex("name")] = From(kNames);
      e.texts[list::FieldIndex("phone")] = From(kPhones);
      e.texts[list::FieldIndex("hours")] = From(kHours);
      e.address = From(kAddresses);
      if (e.address.find("://") == std::string::npos) e.address.clear();  // import takes schemes only
    }
    if (update) return "update " + UpdateSummary(UpdateEntries(dir_, entries));
    return "import " + ImportSummary(ImportEntries(dir_, entries));
  }

  std::mt19937 random_;
  const std::string dir_;
};

std::vector<std::string> Problems(const std::string& dataDir) {
  std::vector<std::string> problems = CheckListFile(dataDir);
  for (const std::string& p : list::LoadAddressBook(dataDir).problems) problems.push_back(p);
  for (const std::string& p : list::LoadReachability(dataDir).problems) problems.push_back(p);
  return problems;
}

TEST(CheckProperty, EveryListTheDoorAndTheToolsMakePassesTheCheck) {
  const char* replay = std::getenv("DIALDEX_PROPERTY_SEED");
  const std::uint32_t first = replay != nullptr && *replay != '\0'
                                  ? static_cast<std::uint32_t>(std::stoul(replay))
                                  : static_cast<std::uint32_t>(std::random_device{}());
  const int count = replay != nullptr && *replay != '\0' ? 1 : kSequences;
  std::cout << "seed " << first << " (DIALDEX_PROPERTY_SEED=" << first << " replays the first sequence)\n";
  for (int s = 0; s < count; ++s) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(s);
    test_support::TempDir dir;
    // As the door starts a board: one default entry.
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({door::testing::Named("DIALDEX")}));
    Sequence sequence(seed, dir.Prefix());
    std::string steps;
    for (int k = 0; k < kSteps; ++k) {
      steps += sequence.Step() + "\n";
      const std::vector<std::string> problems = Problems(dir.Prefix());
      if (problems.empty()) continue;
      std::string all;
      for (const std::string& p : problems) all += p + "\n";
      FAIL() << "DIALDEX_PROPERTY_SEED=" << seed << " fails after:\n" << steps << "check:\n" << all;
    }
  }
}

}  // namespace
}  // namespace dialdex::listtool
