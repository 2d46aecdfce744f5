/*
 * Adds parsed entries to the list and never changes one already there. Each entry is first
 * converted to a storable record with either a refusal or a list of cuts; then, under the list
 * lock, it is matched, tested for duplicates and room, and appended together with its side lines.
 * The files are saved once at the end. Preparation, labels, the duplicate search and the match
 * test also serve the update import, so changing them changes both.
 */
#include "listtool/list_import.h"

#include <ctime>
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

// The phone number is quoted with the name of its holder because that entry may have quite another
// name; a shared name is already in the label.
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
    // The texts stand in the same order as the record fields, so one index serves both. The first
    // character that cannot be converted ends the preparation, leaving later fields unset.
    Cp437Conversion text = Utf8ToCp437(entry.texts[i]);
    if (text.unmappable) {
      p.refusal = std::string(field.key) + " holds " + CodePointName(*text.unmappable) +
                  ", a character code page 437 cannot hold";
      return p;
    }
    std::string stored = field.upperCased ? toolkit::UpperCase(text.cp437) : text.cp437;
    // Blanks are collapsed before the length is measured, so doubled blanks do not make a name
    // count as too long.
    if (field.id == list::Field::kName) stored = list::CollapseBlanks(stored);
    // Measured after conversion, when one byte is one character; in UTF-8 an accented letter would
    // count twice. A text of 34 characters in a field of 30 is noted as "from 34 to 30", which is
    // a cut and not a refusal.
    if (stored.size() > field.capacity) {
      if (!p.cuts.empty()) p.cuts += ", ";
      p.cuts += std::string(field.key) + " from " + std::to_string(stored.size()) + " to " +
                std::to_string(field.capacity) + " characters";
    }
    field.set(p.record, field.id == list::Field::kName ? list::NormalName(stored) : stored);
  }
  if (p.record.name.Size() == 0) p.refusal = "it has no name";
  // Looked at only when nothing else is wrong, so the first reason found is the one reported.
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
  // The name is shown as the file spells it, not in its stored form, so that it can be found
  // there.
  const std::string& name = entry.texts[list::FieldIndex("name")];
  if (!name.empty()) label += " \"" + name + "\"";
  return label;
}

int FindImportDuplicate(const std::vector<list::BbsRecord>& records, const list::BbsRecord& candidate,
                        std::optional<list::Field>* shared) {
  // Without a number only names are compared, so boards that have no phone do not clash with each
  // other. The result counts from 1, and 0 means none.
  if (candidate.phone.Size() > 0) return list::FindDuplicate(records, records.size(), candidate, shared);
  const std::string name = list::NormalName(candidate.name.Str());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (list::NormalName(records[i].name.Str()) != name) continue;
    if (shared != nullptr) *shared = list::Field::kName;
    return static_cast<int>(i + 1);
  }
  if (shared != nullptr) shared->reset();
  return 0;
}

bool MatchesChoice(const ParsedEntry& entry, std::string_view match) {
  if (match.empty()) return true;
  const auto upper = [](std::string_view text) {
    std::string out(text);
    // Only the letters a to z are folded; the bytes of other UTF-8 characters pass unchanged, so
    // accented letters must match exactly.
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
  };
  const std::string wanted = upper(match);
  for (const char* key : {"name", "location", "software"})
    if (upper(entry.texts[list::FieldIndex(key)]).find(wanted) != std::string::npos) return true;
  return false;
}

std::string LeftOutText(int leftOut, int notMatching) {
  // Each part begins with its own comma, so the text can be appended to a summary as it is; with
  // both counts zero it is empty.
  std::string text;
  if (leftOut > 0)
    text += ", " + std::to_string(leftOut) + " left out (the list holds " + std::to_string(list::kMaxEntries) + ")";
  if (notMatching > 0) text += ", " + std::to_string(notMatching) + " not matching";
  return text;
}

ImportOutcome ImportEntries(const std::string& dataDir, const std::vector<ParsedEntry>& entries,
                            const ImportOptions& options) {
  ImportOutcome outcome;
  std::vector<PreparedEntry> prepared;
  prepared.reserve(entries.size());
  for (const ParsedEntry& e : entries) prepared.push_back(PrepareEntry(e));

  list::ListFileLock lock(dataDir);
  list::BbsList list;
  std::int64_t ignored = 0;
  // With no list file yet the list simply starts empty.
  if (platform::FindFirstFile(list::ListFileName(dataDir), &ignored)) list::Load(list, dataDir);
  const int before = list.Count();
  list::BoardLines lines(dataDir);

  for (std::size_t n = 0; n < prepared.size(); ++n) {
    const PreparedEntry& p = prepared[n];
    std::string refusal = p.refusal;
    // An entry refused in preparation skips the match test, so it is reported even if it would not
    // have matched.
    if (refusal.empty()) {
      std::optional<list::Field> shared;
      if (!MatchesChoice(entries[n], options.match)) {
        ++outcome.notMatching;
        continue;
      }
      // Entries added earlier in this run are searched too, so the second of two equal ones in a
      // file is refused. Tested before the room, so a duplicate is named as such even when the
      // list is full. A hit also sets the shared field, which the refusal text needs.
      if (int at = FindImportDuplicate(list.entries, p.record, &shared); at != 0) {
        refusal = DuplicateRefusal(*shared, list.Entry(at));
      } else if (list.Full()) {
        ++outcome.leftOut;
        continue;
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
    if (!options.source.empty())
      lines.Sources().boards[p.record.name.Str()] = list::SourceMark{options.source, std::time(nullptr), 0};
    if (!p.cuts.empty()) {
      ++outcome.cut;
      outcome.lines.push_back(label + ": cut: " + p.cuts);
    }
  }
  outcome.read = static_cast<int>(entries.size());
  // Entries are only ever appended here, so a higher count is the sign of a change; if nothing was
  // added, neither the list nor the side files are written.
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
  return text + LeftOutText(o.leftOut, o.notMatching);
}

}  // namespace dialdex::listtool
