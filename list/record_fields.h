#pragma once
// The record's thirteen texts, the one place that lists them: the name the
// exported files use, the width, the labels the screens and files show, and
// how each is compared. Every walk over the fields goes through this table,
// in its order (the order the exported files list them and the entry form
// asks for them).
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "list/bbs_record.h"

namespace dialdex::list {

enum class Field : std::uint8_t {
  kName,
  kPhone,
  kBaud,
  kStorage,
  kSysop,
  kSoftware,
  kLocation,
  kHours,
  kNetwork,
  kNetNumber,
  kComment1,
  kComment2,
  kEnteredBy,
};

// How a field takes part when entries are compared. Every field counts when
// an edit or a kill checks that its entry is still the one shown (whole
// records compare equal); a unique one also keeps a board from being listed
// twice.
enum class Comparison : std::uint8_t { kWholeRecord, kUnique };

struct RecordField {
  Field id;
  std::string_view key;        // "name", "netNumber", ...
  std::string_view title;      // column head of the web page
  std::string_view formLabel;  // beside it on the entry form; empty: a column head names it
  std::string_view zoomLabel;  // beside it in the zoom view; empty: shown without one
  std::string_view textLabel;  // its line in the text list
  std::size_t offset;          // of the length byte in the record
  std::size_t capacity;
  bool upperCased;  // as the entry form stores it; enteredBy is the caller's name as the host gives it
  Comparison comparison;
  std::string (*get)(const BbsRecord&);
  void (*set)(BbsRecord&, std::string_view);  // cuts to the capacity
};

inline constexpr std::size_t kRecordFieldCount = 13;

const std::array<RecordField, kRecordFieldCount>& RecordFields();
const RecordField& FieldOf(Field id);

// The first field of `record` whose length byte is past the field's capacity,
// or nullptr when there is none. Such a record holds no texts of this layout:
// the file is torn, or was written with records of another size.
const RecordField* FieldPastCapacity(const BbsRecord& record);

// Index into RecordFields() of a key, or kRecordFieldCount when unknown.
std::size_t FieldIndex(std::string_view key);

// The thirteen texts of one entry, in RecordFields() order.
using FieldTexts = std::array<std::string, kRecordFieldCount>;

FieldTexts TextsOf(const BbsRecord& record);

struct FieldText {
  Field field;
  std::string_view text;
};
// A record of the texts given, each cut to its field's capacity and stored as
// given; the other fields empty.
BbsRecord RecordWith(std::initializer_list<FieldText> texts);

}  // namespace dialdex::list
