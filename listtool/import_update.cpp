/*
 * Merges prepared entries into the list on file, matching them by name, while the list lock is
 * held. The first pass takes the incoming entries in order and adds, edits, refuses or leaves each
 * one; it works on the records and side books in memory, so later entries see what earlier ones
 * did. With a named source, a second pass goes over the records and marks or removes those of that
 * source that were not listed. Saving comes last, and the counters gathered on the way feed the
 * summary text.
 */
#include "listtool/import_update.h"

#include <set>

#include "list/bbs_list.h"
#include "list/reachability.h"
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
    // Both sides are compared as they are stored, after conversion and upper-casing, so letter
    // case that storing would drop anyway is no change.
    if (after.empty() || after == before) continue;
    changes.push_back({std::string(field.key), Cp437ToUtf8(before), Cp437ToUtf8(after)});
    field.set(*merged, after);
  }
  // The address is no record field but lives in the address book, so it is compared and reported
  // apart from the loop above.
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
  // Only the comparison uses the normal form of the name on file; the record itself may hold
  // another spelling, and a later edit corrects it.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (list::NormalName(records[i].name.Str()) == name) found.push_back(static_cast<int>(i));
  return found;
}

// Another entry with that phone number, if any.
int PhoneTakenBy(const std::vector<list::BbsRecord>& records, const list::BbsRecord& r, int self) {
  // The entry itself is skipped, or every edit that keeps its number would clash with itself. An
  // empty number clashes with nothing.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (static_cast<int>(i) != self && r.phone.Size() > 0 && records[i].phone == r.phone) return static_cast<int>(i);
  return -1;
}

}  // namespace

UpdateOutcome UpdateEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries,
                            const UpdateOptions& options) {
  UpdateOutcome outcome;
  outcome.read = static_cast<int>(entries.size());
  // One time serves the whole run, so an entry marked gone below carries exactly the time its
  // removal limit is counted from.
  const std::time_t now = options.now != 0 ? options.now : std::time(nullptr);
  const bool named = !options.source.empty();
  std::vector<PreparedEntry> prepared;
  std::set<std::string> listed;  // every name the file gives, refused or not: none of them is gone
  for (const ParsedEntry& e : entries) {
    prepared.push_back(PrepareEntry(e));
    if (prepared.back().record.name.Size() > 0) listed.insert(prepared.back().record.name.Str());
  }

  // Held until the function returns: a change saved by another program between the read below and
  // the saves at the end would otherwise be overwritten.
  list::ListFileLock lock(dataDir);
  std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  list::BoardLines lines(dataDir);
  list::AddressBook& book = lines.Addresses();
  list::SourceBook& sources = lines.Sources();
  const auto ours = [&](const std::string& nameOnFile) {
    // No value means the entry was made on this board; an empty string means it was imported
    // without a source name, which is an owner too.
    const std::optional<std::string> owner = list::EntrySource(book, sources, nameOnFile);
    return owner && *owner == options.source;
  };
  const auto note = [&](const std::string& line) {
    // The index is taken before the line is added, so it points at that line.
    outcome.logged.push_back(outcome.lines.size());
    outcome.lines.push_back(line);
  };
  bool listChanged = false;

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
    // The search includes entries added earlier in this run, so a name given twice in one file is
    // added once and then treated as an entry on file.
    const std::vector<int> sameName = FindByName(records, name);
    if (sameName.size() > 1) {
      // A mark names a board by its name: with two boards of that name it
      // cannot say which one came in by an import.
      refuse(std::to_string(sameName.size()) + " entries on file have that name");
      continue;
    }
    // Here -1 is no match and 0 the first record, while the duplicate search counts from 1 and
    // gives 0 for none: record 3 is dup 3 but at 2.
    int at = sameName.empty() ? -1 : sameName.front();
    const int dup = at < 0 ? FindImportDuplicate(records, p.record) : 0;
    if (at < 0 && dup != 0 && named) {
      // The source renamed its entry: the phone number is the one of ours
      // that the file no longer names.
      const std::string dupName = records[static_cast<std::size_t>(dup - 1)].name.Str();
      // If the old name is still listed, both entries claim the number and the new one is treated
      // as a new entry, not a rename.
      if (ours(dupName) && !listed.contains(list::NormalName(dupName))) at = dup - 1;
    }
    if (at < 0) {
      // The order decides the count: an entry that does not match is passed over even if its
      // number is taken, and a duplicate is refused even when the list is full. The match choice
      // has no say over entries already on file.
      if (!MatchesChoice(entries[n], options.match)) {
        ++outcome.notMatching;
      } else if (dup != 0) {
        refuse("the phone number " + Cp437ToUtf8(p.record.phone.Str()) + " is on file already (" +
               Cp437ToUtf8(records[static_cast<std::size_t>(dup - 1)].name.Str()) + ")");
      } else if (records.size() >= static_cast<std::size_t>(list::kMaxEntries)) {
        ++outcome.leftOut;
      } else {
        records.push_back(p.record);
        lines.NewBoard(name);
        book[name] = list::AddressEntry{p.address, true};
        if (named) sources.boards[name] = list::SourceMark{options.source, now, 0};
        ++outcome.added;
        listChanged = true;
        note(label + ": added");
        if (!p.cuts.empty()) ++outcome.cut, outcome.lines.push_back(label + ": cut: " + p.cuts);
      }
      continue;
    }

    const std::string nameOnFile = records[static_cast<std::size_t>(at)].name.Str();
    const std::optional<std::string> owner = list::EntrySource(book, sources, nameOnFile);
    const auto mark = book.find(nameOnFile);
    const std::string addressOnFile = mark == book.end() ? std::string() : mark->second.address;
    list::BbsRecord merged;
    std::string mergedAddress;
    // Worked out before the owner is looked at, because this board's own entry is reported only
    // when the file would change it.
    const std::vector<FieldChange> changes =
        Changes(records[static_cast<std::size_t>(at)], addressOnFile, p, &merged, &mergedAddress);
    if (!owner) {
      if (changes.empty()) {
        ++outcome.unchanged;
        continue;
      }
      ++outcome.ownKept;
      for (const FieldChange& c : changes)
        outcome.lines.push_back(label + ": this board's own entry, not changed: " + ChangeText(c));
      continue;
    }
    // Counted as a clash even when the file agrees with the entry on file in every field.
    if (*owner != options.source) {
      ++outcome.clashes;
      outcome.lines.push_back(label + ": " +
                              (owner->empty() ? std::string("an entry imported without a source name")
                                              : "source " + *owner + "'s entry") +
                              ", not changed");
      continue;
    }
    // Read before the mark is rewritten below, which clears the gone time. The contains test comes
    // first because indexing would create an empty mark.
    const bool back = named && sources.boards.contains(nameOnFile) && sources.boards[nameOnFile].goneSince != 0;
    if (changes.empty()) {
      ++outcome.unchanged;
      if (named) sources.boards[nameOnFile] = list::SourceMark{options.source, now, 0};
      if (back) note(label + ": listed again, no longer marked gone");
      continue;
    }
    // Nothing has been stored for this entry yet, so a refusal here leaves its record, address and
    // source mark as they were.
    if (int other = PhoneTakenBy(records, merged, at); other >= 0) {
      refuse("the phone number " + Cp437ToUtf8(merged.phone.Str()) + " is on file already (" +
             Cp437ToUtf8(records[static_cast<std::size_t>(other)].name.Str()) + ")");
      continue;
    }
    // Must come before the record is overwritten, since the edit keeps the old and the new state
    // side by side.
    outcome.edits.push_back({records[static_cast<std::size_t>(at)], merged, addressOnFile, mergedAddress});
    records[static_cast<std::size_t>(at)] = merged;
    // Comes after the record is replaced and before the address and source mark are written, as
    // those two go under the new name.
    lines.Renamed(nameOnFile, merged.name.Str(), records);  // a new name, or one on file not yet in its normal form
    book[merged.name.Str()].address = mergedAddress;
    if (named) sources.boards[merged.name.Str()] = list::SourceMark{options.source, now, 0};
    ++outcome.updated;
    listChanged = true;
    // The log takes the edit whole from edits.
    for (const FieldChange& c : changes) outcome.lines.push_back(label + ": " + ChangeText(c));
    if (back) note(label + ": listed again, no longer marked gone");
    if (!p.cuts.empty()) ++outcome.cut, outcome.lines.push_back(label + ": cut: " + p.cuts);
  }

  if (named) {
    // What the source no longer lists: marked the first time, removed once
    // it has stayed away long enough. Another source's and this board's own
    // entries never come here.
    const std::time_t limit = now - static_cast<std::time_t>(options.goneDays) * 24 * 60 * 60;
    // Going backward keeps the indexes still to be visited right when a record is erased.
    for (std::size_t i = records.size(); i-- > 0;) {
      const std::string nameOnFile = records[i].name.Str();
      if (!ours(nameOnFile) || listed.contains(list::NormalName(nameOnFile))) continue;
      // In this mode no entries were read, so the listed set says nothing; only a gone mark from
      // an earlier run counts as evidence.
      if (options.dueRemovalsOnly &&
          (!sources.boards.contains(nameOnFile) || sources.boards[nameOnFile].goneSince == 0))
        continue;  // still listed, as far as anyone knows
      list::SourceMark& m = sources.boards[nameOnFile];
      m.source = options.source;
      const std::string label = "\"" + Cp437ToUtf8(nameOnFile) + "\"";
      if (m.goneSince == 0) {
        m.goneSince = now;
        ++outcome.markedGone;
        note(label + ": no longer in source " + options.source + ": marked gone, removed after " +
             std::to_string(options.goneDays) + (options.goneDays == 1 ? " day" : " days"));
      }
      // With 14 days the limit lies 1209600 seconds back: an entry gone exactly that long is
      // removed, one gone a second less stays. With 0 days an entry is marked and removed in the
      // same run.
      if (m.goneSince > limit) continue;
      // The gone mark stays, so a later run can remove the entry once the list holds another.
      if (records.size() <= 1) {
        outcome.lines.push_back(label + ": gone from source " + options.source + ", kept: the list is never left empty");
        continue;
      }
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
      ++outcome.removed;
      listChanged = true;
      // The mark is still valid here: it belongs to the source book, not to the records just
      // erased from.
      note(label + ": removed, gone from source " + options.source + " since " + list::FormatDate(m.goneSince));
    }
    if (options.fetched && !options.dueRemovalsOnly) sources.sources[options.source] = *options.fetched;
  }

  // A run that only sets or clears gone marks does not rewrite the list, but its marks still have
  // to reach the side files below.
  if (listChanged) {
    list::BbsList list;
    list.entries = records;
    list::SaveAll(list, dataDir);
  }
  lines.Save(records);  // each side file only when its lines changed
  outcome.written = listChanged;
  return outcome;
}

std::string UpdateSummary(const UpdateOutcome& o) {
  // Each entry read ends in exactly one of the counts added, updated, unchanged, own, refused,
  // another source's, left out or not matching. Cut entries are among the added and updated; gone
  // and removed count records on file instead.
  std::string text = std::to_string(o.read) + (o.read == 1 ? " entry" : " entries") + " read: " +
                     std::to_string(o.added) + " added, " + std::to_string(o.updated) + " updated";
  if (o.cut > 0) text += " (" + std::to_string(o.cut) + " of them cut)";
  text += ", " + std::to_string(o.unchanged) + " unchanged, " + std::to_string(o.ownKept) +
          " this board's own (not changed), " + std::to_string(o.refused) + " refused";
  if (o.clashes > 0) text += ", " + std::to_string(o.clashes) + " another source's (not changed)";
  text += LeftOutText(o.leftOut, o.notMatching);
  if (o.markedGone > 0) text += ", " + std::to_string(o.markedGone) + " marked gone";
  if (o.removed > 0) text += ", " + std::to_string(o.removed) + " removed";
  return text;
}

}  // namespace dialdex::listtool
