#pragma once
// Entries read from an exported file, before the list's rules apply.
#include <string>
#include <string_view>
#include <vector>

#include "list/record_fields.h"

namespace dialdex::listtool {

// The name exported files give the board's internet address.
inline constexpr std::string_view kAddressKey = "address";

struct ParsedEntry {
  int line = 0;      // where it starts in the file (CSV), 0 when not known
  list::FieldTexts texts;  // UTF-8; a field the file leaves out is empty
  std::string address;  // the board's internet address, empty when none
};

struct ParsedEntries {
  std::vector<ParsedEntry> entries;
  std::string error;  // why the file cannot be read as the format; nothing is taken then
};

}  // namespace dialdex::listtool
