#pragma once
#include <optional>
#include <string>

#include "door/door_context.h"
#include "list/record_fields.h"

namespace dialdex::door {

// What an Edit leaves to save: the internet address the entry had and the
// one it is to have once saved (the same unless the address is asked for),
// or a refusal when the edited entry would share its name or phone with
// another entry (the address is then not asked for).
struct EditedEntry {
  std::string addressBefore;
  std::string address;
  int duplicateOf = 0;                // the other entry's number, 0 for none
  std::optional<list::Field> shared;  // what it shares with that entry
};

// Edits entry n of the list as last displayed, in memory only: every field in
// turn on the Edit form, stored upper-cased, and the editor becomes the
// entry's enterer. Saving is the caller's business.
EditedEntry EditEntry(DoorContext& ctx, int n);

}  // namespace dialdex::door
