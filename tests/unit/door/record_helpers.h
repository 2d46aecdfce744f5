#pragma once
// Records and list-file bytes for the list tests.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::door::testing {

inline list::BbsRecord Named(std::string_view name, std::string_view phone = "") {
  list::BbsRecord r;
  r.name.Assign(name);
  r.phone.Assign(phone);
  return r;
}

// The file bytes of these records, in order.
inline std::string Bytes(const std::vector<list::BbsRecord>& records) {
  std::string s(records.size() * list::kBbsRecordSize, '\0');
  if (!records.empty()) std::memcpy(s.data(), records.data(), s.size());
  return s;
}

}  // namespace dialdex::door::testing
