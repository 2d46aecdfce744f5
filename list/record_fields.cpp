#include "list/record_fields.h"

#include <cstddef>

namespace dialdex::list {
namespace {

#define DIALDEX_RECORD_FIELD(member, title, upper)                                               \
  RecordField {                                                                                  \
    #member, title, offsetof(BbsRecord, member), decltype(BbsRecord::member)::kCapacity, upper,                         \
        [](const BbsRecord& r) { return r.member.Str(); },                                 \
        [](BbsRecord& r, std::string_view text) { r.member.Assign(text); }                 \
  }

constexpr std::array<RecordField, kRecordFieldCount> kFields{{
    DIALDEX_RECORD_FIELD(name, "Name", true),
    DIALDEX_RECORD_FIELD(phone, "Phone", true),
    DIALDEX_RECORD_FIELD(baud, "Baud rate", true),
    DIALDEX_RECORD_FIELD(storage, "Megs/Gigs", true),
    DIALDEX_RECORD_FIELD(sysop, "Sysop", true),
    DIALDEX_RECORD_FIELD(software, "Software", true),
    DIALDEX_RECORD_FIELD(location, "Location", true),
    DIALDEX_RECORD_FIELD(hours, "Hours", true),
    DIALDEX_RECORD_FIELD(network, "Network", true),
    DIALDEX_RECORD_FIELD(netNumber, "Net #", true),
    DIALDEX_RECORD_FIELD(comment1, "Comment", true),
    DIALDEX_RECORD_FIELD(comment2, "Comment", true),
    DIALDEX_RECORD_FIELD(enteredBy, "Entered by", false),
}};

#undef DIALDEX_RECORD_FIELD

}  // namespace

const std::array<RecordField, kRecordFieldCount>& RecordFields() { return kFields; }

std::size_t FieldIndex(std::string_view key) {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].key == key) return i;
  return kRecordFieldCount;
}

}  // namespace dialdex::list
