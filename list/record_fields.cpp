/*
 * Describes each member of a board record in one compile-time table, so other code can loop over
 * the fields instead of naming them. A row holds the key, the labels, the position and capacity in
 * the record, and functions that read and write the member. Rows stand in the order of the Field
 * values, which lets a field be looked up by plain indexing. A static assertion checks that order
 * and that the rows account for the whole record.
 */
#include "list/record_fields.h"

#include <cstddef>

namespace dialdex::list {
namespace {

// The key is the member's own name turned into text, so renaming a member changes the key
// FieldIndex finds it by. The lambdas capture nothing and can therefore serve in a constexpr
// table. A member's type has to offer kCapacity, Str and Assign.
#define DIALDEX_RECORD_FIELD(id, member, title, formLabel, zoomLabel, textLabel, upper, comparison) \
  RecordField {                                                                                     \
    Field::id, #member, title, formLabel, zoomLabel, textLabel, offsetof(BbsRecord, member),        \
        decltype(BbsRecord::member)::kCapacity, upper, Comparison::comparison,                      \
        [](const BbsRecord& r) { return r.member.Str(); },                                          \
        [](BbsRecord& r, std::string_view text) { r.member.Assign(text); }                          \
  }

// A new member of BbsRecord needs a row at the position of its Field value, or the assertion below
// stops the build.
constexpr std::array<RecordField, kRecordFieldCount> kFields{{
    DIALDEX_RECORD_FIELD(kName, name, "Name", "", "", "BBS Name: ", true, kUnique),
    DIALDEX_RECORD_FIELD(kPhone, phone, "Phone", "", "", "Phone #:  ", true, kUnique),
    DIALDEX_RECORD_FIELD(kBaud, baud, "Baud rate", "", "", "Baud:     ", true, kWholeRecord),
    DIALDEX_RECORD_FIELD(kStorage, storage, "Megs/Gigs", "", "", "Storage:  ", true, kWholeRecord),
    DIALDEX_RECORD_FIELD(kSysop, sysop, "Sysop", "Sysop:", "Bulletin Board Sysop: ", "Sysop:    ", true, kWholeRecord),
    DIALDEX_RECORD_FIELD(kSoftware, software, "Software", "Software:", "Bulletin Board Software: ", "Software: ", true,
                         kWholeRecord),
    DIALDEX_RECORD_FIELD(kLocation, location, "Location", "Location:", "Bulletin Board Location: ", "Location: ", true,
                         kWholeRecord),
    DIALDEX_RECORD_FIELD(kHours, hours, "Hours", "Hours:", "Bulletin Board Hours: ", "Hours:    ", true, kWholeRecord),
    DIALDEX_RECORD_FIELD(kNetwork, network, "Network", "Network:", "Primary Network Name: ", "Network:  ", true,
                         kWholeRecord),
    DIALDEX_RECORD_FIELD(kNetNumber, netNumber, "Net #", "Net #:", "Primary Network Number: ", "Net #:    ", true,
                         kWholeRecord),
    DIALDEX_RECORD_FIELD(kComment1, comment1, "Comment", "Extended Description (Maximum 65 Chars/Line, 2 Lines:", "",
                         "Comment:  ", true, kWholeRecord),
    DIALDEX_RECORD_FIELD(kComment2, comment2, "Comment", "", "", "Comment:  ", true, kWholeRecord),
    DIALDEX_RECORD_FIELD(kEnteredBy, enteredBy, "Entered by", "", "Record Entered By: ", "Entered By: ", false,
                         kWholeRecord),
}};

#undef DIALDEX_RECORD_FIELD

// A member of the record missing here would be left out of every export,
// import and screen: the table has to account for every byte.
constexpr bool CoversTheRecord() {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    // FieldOf indexes by the enumerator without searching, so a row out of place would hand back
    // another field.
    if (static_cast<std::size_t>(kFields[i].id) != i) return false;
    // One byte for the length plus the characters. A member of capacity 20 without a row would
    // leave the sum 21 short of the record's size. Padding between members would break the match
    // as well.
    bytes += 1 + kFields[i].capacity;
  }
  return bytes == sizeof(BbsRecord);
}
static_assert(CoversTheRecord());

}  // namespace

const std::array<RecordField, kRecordFieldCount>& RecordFields() { return kFields; }

// There is no range check: the id must be one of the fields in the table.
const RecordField& FieldOf(Field id) { return kFields[static_cast<std::size_t>(id)]; }

// The match is exact, including case: "netNumber" gives 9. An unknown key gives kRecordFieldCount,
// which is no valid index, so callers have to test for it first.
std::size_t FieldIndex(std::string_view key) {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].key == key) return i;
  return kRecordFieldCount;
}

// Looks for a length byte that claims more than its field holds, as raw bytes copied into a record
// may. For a capacity of 20 a length of 20 passes and 21 is reported. The first such field in
// table order is returned, or null when there is none.
const RecordField* FieldPastCapacity(const BbsRecord& record) {
  // Read as unsigned, because a length of 200 in a signed char would be negative and pass the
  // test.
  const auto* raw = reinterpret_cast<const unsigned char*>(&record);
  for (const RecordField& f : kFields)
    if (raw[f.offset] > f.capacity) return &f;
  return nullptr;
}

// The texts come out in table order, so a Field value also indexes the result.
FieldTexts TextsOf(const BbsRecord& record) {
  FieldTexts texts;
  for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = kFields[i].get(record);
  return texts;
}

// Fields not named stay as a default-constructed record has them. If a field is named twice, the
// later text wins.
BbsRecord RecordWith(std::initializer_list<FieldText> texts) {
  BbsRecord record;
  for (const FieldText& t : texts) FieldOf(t.field).set(record, t.text);
  return record;
}

}  // namespace dialdex::list
