#pragma once
// A plain list file for tests that need entries but look at none of their
// fields: BOARD 001.. with a phone, a sysop and who entered them.
#include <cstdio>
#include <string>

#include "list/bbs_record.h"

namespace dialdex::test_support {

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
