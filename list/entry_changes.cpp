/*
 * Builds the log text for an entry and for the differences between two versions of it. Texts from
 * the entry or the address pass through VisibleText before they are joined.
 */
#include "list/entry_changes.h"

#include "list/record_fields.h"
#include "platform/pc/log_text.h"

namespace dialdex::list {
namespace {

std::string Quoted(std::string_view text) { return "\"" + platform::VisibleText(text) + "\""; }

// The separator goes in front of each change but the first, so an empty string can mean that
// nothing changed.
void Add(std::string& changes, std::string_view key, std::string_view old, std::string_view now) {
  if (!changes.empty()) changes += ", ";
  changes += std::string(key) + " " + Quoted(old) + " -> " + Quoted(now);
}

}  // namespace

std::string EntryText(const BbsRecord& entry) {
  return Quoted(entry.name.Str()) + " (" + platform::VisibleText(entry.phone.Str()) + ")";
}

std::string EntryChanges(const BbsRecord& before, const BbsRecord& after, std::string_view addressBefore,
                         std::string_view addressAfter) {
  std::string changes;
  for (const RecordField& field : RecordFields()) {
    const std::string old = field.get(before), now = field.get(after);
    if (old != now) Add(changes, field.key, old, now);
  }
  // A caller that leaves out both addresses compares empty with empty, so no address change
  // appears.
  if (addressBefore != addressAfter) Add(changes, kAddressChangeKey, addressBefore, addressAfter);
  return changes;
}

}  // namespace dialdex::list
