#pragma once
// Records and list-file bytes for the list tests.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "door/bbs_record.h"

namespace dialdex::door::testing {

inline BbsRecord Named(std::string_view name, std::string_view phone = "") {
  BbsRecord r;
  r.name.Assign(name);
  r.phone.Assign(phone);
  return r;
}

// The file bytes of these records, in order.
inline std::string Bytes(const std::vector<BbsRecord>& records) {
  std::string s(records.size() * kBbsRecordSize, '\0');
  if (!records.empty()) std::memcpy(s.data(), records.data(), s.size());
  return s;
}

}  // namespace dialdex::door::testing
