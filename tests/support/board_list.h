#pragma once
// Plain list files for tests: one entry of a name and a phone (and who
// entered it), or BOARD 001.. for tests that look at none of the fields.
#include <cstdio>
#include <string>
#include <string_view>

#include "list/bbs_record.h"

namespace dialdex::test_support {

// One entry as the list file holds it.
inline std::string RecordBytes(std::string_view name, std::string_view phone, std::string_view enteredBy = {}) {
  list::BbsRecord r;
  r.name.Assign(std::string(name));
  r.phone.Assign(std::string(phone));
  r.enteredBy.Assign(std::string(enteredBy));
  return std::string(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
}

inline std::string BoardListBytes(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    char num[12];
    std::snprintf(num, sizeof num, "%03d", i);
    list::BbsRecord r;
    r.name.Assign(std::string("BOARD ") + num);
    r.phone.Assign(std::string("(555)010-0") + num);
    r.sysop.Assign("SYSOP");
    r.enteredBy.Assign("SOMEONE");
    bytes.append(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
  }
  return bytes;
}

}  // namespace dialdex::test_support
