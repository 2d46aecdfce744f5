#include "listtool/import_update.h"

#include "list/bbs_list.h"
#include "list/duplicate_check.h"
#include "list/list_lock.h"
#include "list/address_book.h"
#include "list/board_lines.h"
#include "list/entry_name.h"
#include "listtool/cp437_text.h"
#include "listtool/list_import.h"
#include "list/records_on_file.h"

namespace dialdex::listtool {
namespace {

struct FieldChange {
  std::string key, before, after;  // UTF-8
};

// The file's texts over the entry's own, where the file gives one.
std::vector<FieldChange> Changes(const list::BbsRecord& onFile, const std::string& addressOnFile,
                                 const PreparedEntry& incoming, list::BbsRecord* merged, std::string* mergedAddress) {
  std::vector<FieldChange> changes;
  *merged = onFile;
  *mergedAddress = addressOnFile;
  for (const list::RecordField& field : list::RecordFields()) {
    const std::string before = field.get(onFile), after = field.get(incoming.record);
    if (after.empty() || after == before) continue;
    changes.push_back({std::string(field.key), Cp437ToUtf8(before), Cp437ToUtf8(after)});
    field.set(*merged, after);
  }
  if (!incoming.address.empty() && incoming.address != addressOnFile) {
    changes.push_back({std::string(kAddressKey), addressOnFile, incoming.address});
    *mergedAddress = incoming.address;
  }
  return changes;
}

std::string ChangeText(const FieldChange& c) { return c.key + ": \"" + c.before + "\" -> \"" + c.after + "\""; }

// The entries whose names read as `name` (in its normal form).
std::vector<int> FindByName(const std::vector<list::BbsRecord>& records, const std::string& name) {
  std::vector<int> found;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (list::NormalName(records[i].name.Str()) == name) found.push_back(static_cast<int>(i));
  return found;
}

// Another entry with that phone number, if any.
int PhoneTakenBy(const std::vector<list::BbsRecord>& records, const list::BbsRecord& r, int self) {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (static_cast<int>(i) != self && r.phone.Size() > 0 && records[i].phone == r.phone) return static_cast<int>(i);
  return -1;
}

}  // namespace

UpdateOutcome UpdateEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries) {
  UpdateOutcome outcome;
  outcome.read = static_cast<int>(entries.size());
  std::vector<PreparedEntry> prepared;
  for (const ParsedEntry& e : entries) prepared.push_back(PrepareEntry(e));

  list::ListFileLock lock(dataDir);
  std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  list::BoardLines lines(dataDir);
  list::AddressBook& book = lines.Addresses();
  bool changed = false;

  for (std::size_t n = 0; n < prepared.size(); ++n) {
    const PreparedEntry& p = prepared[n];
    const std::string label = EntryLabel(entries[n], static_cast<int>(n + 1));
    auto refuse = [&](const std::string& why) {
      ++outcome.refused;
      outcome.lines.push_back(label + ": refused: " + why);
    };
    if (!p.refusal.empty()) {
      refuse(p.refusal);
      continue;
    }
    const std::string name = p.record.name.Str();
    const std::vector<int> named = FindByName(records, name);
    if (named.size() > 1) {
      // A mark names a board by its name: with two boards of that name it
      // cannot say which one came in by an import.
      refuse(std::to_string(named.size()) + " entries on file have that name");
      continue;
    }
    if (named.empty()) {
      if (records.size() >= static_cast<std::size_t>(list::kMaxEntries)) {
        refuse("the list is full (" + std::to_string(list::kMaxEntries) + " entries)");
      } else if (int dup = list::FindDuplicate(records, records.size(), p.record); dup != 0) {
        refuse("the phone number " + Cp437ToUtf8(p.record.phone.Str()) + " is on file already (" +
               Cp437ToUtf8(records[static_cast<std::size_t>(dup - 1)].name.Str()) + ")");
      } else {
        records.push_back(p.record);
        lines.NewBoard(name);
        book[name] = list::AddressEntry{p.address, true};
        outcome.changes.push_back({true, {}, p.record, "", p.address});
        ++outcome.added;
        changed = true;
        outcome.lines.push_back(label + ": added");
        if (!p.cuts.empty()) ++outcome.cut, outcome.lines.push_back(label + ": cut: " + p.cuts);
      }
      continue;
    }

    const int at = named.front();
    const std::string nameOnFile = records[static_cast<std::size_t>(at)].name.Str();
    const auto mark = book.find(nameOnFile);
    const bool own = mark == book.end() || !mark->second.imported;
    const std::string addressOnFile = mark == book.end() ? std::string() : mark->second.address;
    list::BbsRecord merged;
    std::string mergedAddress;
    const std::vector<FieldChange> changes =
        Changes(records[static_cast<std::size_t>(at)], addressOnFile, p, &merged, &mergedAddress);
    if (changes.empty()) {
      ++outcome.unchanged;
      continue;
    }
    if (own) {
      ++outcome.ownKept;
      for (const FieldChange& c : changes)
        outcome.lines.push_back(label + ": this board's own entry, not changed: " + ChangeText(c));
      continue;
    }
    if (int other = PhoneTakenBy(records, merged, at); other >= 0) {
      refuse("the phone number " + Cp437ToUtf8(merged.phone.Str()) + " is on file already (" +
             Cp437ToUtf8(records[static_cast<std::size_t>(other)].name.Str()) + ")");
      continue;
    }
    outcome.changes.push_back({false, records[static_cast<std::size_t>(at)], merged, addressOnFile, mergedAddress});
    records[static_cast<std::size_t>(at)] = merged;
    lines.Renamed(nameOnFile, name, records);  // a name on file not yet in its normal form
    book[name].address = mergedAddress;
    ++outcome.updated;
    changed = true;
    for (const FieldChange& c : changes) outcome.lines.push_back(label + ": " + ChangeText(c));
    if (!p.cuts.empty()) ++outcome.cut, outcome.lines.push_back(label + ": cut: " + p.cuts);
  }

  if (changed) {
    list::BbsList list;
    list.entries = records;
    list::SaveAll(list, dataDir);
    lines.Save(records);
  }
  return outcome;
}

std::string UpdateSummary(const UpdateOutcome& o) {
  std::string text = std::to_string(o.read) + (o.read == 1 ? " entry" : " entries") + " read: " +
                     std::to_string(o.added) + " added, " + std::to_string(o.updated) + " updated";
  if (o.cut > 0) text += " (" + std::to_string(o.cut) + " of them cut)";
  text += ", " + std::to_string(o.unchanged) + " unchanged, " + std::to_string(o.ownKept) +
          " this board's own (not changed), " + std::to_string(o.refused) + " refused";
  return text;
}

}  // namespace dialdex::listtool
