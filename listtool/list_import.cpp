#include "listtool/list_import.h"

#include <optional>

#include "list/bbs_list.h"
#include "list/duplicate_check.h"
#include "list/entry_name.h"
#include "list/list_lock.h"
#include "list/address_book.h"
#include "list/board_lines.h"
#include "list/board_address.h"
#include "listtool/cp437_text.h"
#include "platform/pc/dos_file.h"
#include "toolkit/text.h"

namespace dialdex::listtool {
namespace {

std::string DuplicateRefusal(list::Field shared, const list::BbsRecord& onFile) {
  if (shared == list::Field::kName) return "the name is on file already";
  return "the phone number " + Cp437ToUtf8(list::FieldOf(shared).get(onFile)) + " is on file already (" +
         Cp437ToUtf8(onFile.name.Str()) + ")";
}

}  // namespace

PreparedEntry PrepareEntry(const ParsedEntry& entry) {
  PreparedEntry p;
  const auto& fields = list::RecordFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const list::RecordField& field = fields[i];
    Cp437Conversion text = Utf8ToCp437(entry.texts[i]);
    if (text.unmappable) {
      p.refusal = std::string(field.key) + " holds " + CodePointName(*text.unmappable) +
                  ", a character code page 437 cannot hold";
      return p;
    }
    std::string stored = field.upperCased ? toolkit::UpperCase(text.cp437) : text.cp437;
    if (field.id == list::Field::kName) stored = list::CollapseBlanks(stored);
    if (stored.size() > field.capacity) {
      if (!p.cuts.empty()) p.cuts += ", ";
      p.cuts += std::string(field.key) + " from " + std::to_string(stored.size()) + " to " +
                std::to_string(field.capacity) + " characters";
    }
    field.set(p.record, field.id == list::Field::kName ? list::NormalName(stored) : stored);
  }
  if (p.record.name.Size() == 0) p.refusal = "it has no name";
  if (!entry.address.empty() && p.refusal.empty()) {
    // Stored as the door stores a typed one, so a bare host[:port] is telnet here too.
    if (const list::AddressParse a = list::ReadAddress(entry.address); a.address) p.address = list::FormatAddress(*a.address);
    else p.refusal = "the address " + entry.address + " is not valid: " + a.error;
  }
  return p;
}

std::string EntryLabel(const ParsedEntry& entry, int number) {
  std::string label = "entry " + std::to_string(number);
  if (entry.line > 0) label += " (line " + std::to_string(entry.line) + ")";
  const std::string& name = entry.texts[list::FieldIndex("name")];
  if (!name.empty()) label += " \"" + name + "\"";
  return label;
}

ImportOutcome ImportEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries) {
  ImportOutcome outcome;
  std::vector<PreparedEntry> prepared;
  prepared.reserve(entries.size());
  for (const ParsedEntry& e : entries) prepared.push_back(PrepareEntry(e));

  list::ListFileLock lock(dataDir);
  list::BbsList list;
  std::int64_t ignored = 0;
  if (platform::FindFirstFile(list::ListFileName(dataDir), &ignored)) list::Load(list, dataDir);
  const int before = list.Count();
  list::BoardLines lines(dataDir);

  for (std::size_t n = 0; n < prepared.size(); ++n) {
    const PreparedEntry& p = prepared[n];
    std::string refusal = p.refusal;
    if (refusal.empty()) {
      std::optional<list::Field> shared;
      if (list.Full()) {
        refusal = "the list is full (" + std::to_string(list::kMaxEntries) + " entries)";
      } else if (int at = list::FindDuplicate(list.entries, list.entries.size(), p.record, &shared); at != 0) {
        refusal = DuplicateRefusal(*shared, list.Entry(at));
      }
    }
    const std::string label = EntryLabel(entries[n], static_cast<int>(n + 1));
    if (!refusal.empty()) {
      ++outcome.refused;
      outcome.lines.push_back(label + ": refused: " + refusal);
      continue;
    }
    list.entries.push_back(p.record);
    ++outcome.added;
    lines.NewBoard(p.record.name.View());
    lines.Addresses()[p.record.name.Str()] = list::AddressEntry{p.address, true};
    if (!p.cuts.empty()) {
      ++outcome.cut;
      outcome.lines.push_back(label + ": cut: " + p.cuts);
    }
  }
  outcome.read = static_cast<int>(entries.size());
  if (list.Count() > before) {
    list::SaveAll(list, dataDir);
    lines.Save(list.entries);
  }
  return outcome;
}

std::string ImportSummary(const ImportOutcome& o) {
  std::string text = std::to_string(o.read) + (o.read == 1 ? " entry" : " entries") + " read: " +
                     std::to_string(o.added) + " added";
  if (o.cut > 0) text += " (" + std::to_string(o.cut) + " of them cut)";
  text += ", " + std::to_string(o.refused) + " refused";
  return text;
}

}  // namespace dialdex::listtool
