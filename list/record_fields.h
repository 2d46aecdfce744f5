#pragma once
// The record's thirteen texts by the names the exported files use, in the
// order those files list them.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "list/bbs_record.h"

namespace dialdex::list {

struct RecordField {
  std::string_view key;    // "name", "netNumber", ...
  std::string_view title;  // column head of the web page
  std::size_t offset;  // of the length byte in the record
  std::size_t capacity;
  bool upperCased;  // as the entry form stores it; enteredBy is the caller's name as the host gives it
  std::string (*get)(const BbsRecord&);
  void (*set)(BbsRecord&, std::string_view);  // cuts to the capacity
};

inline constexpr std::size_t kRecordFieldCount = 13;

const std::array<RecordField, kRecordFieldCount>& RecordFields();

// Index into RecordFields() of a key, or kRecordFieldCount when unknown.
std::size_t FieldIndex(std::string_view key);

// The thirteen texts of one entry, in RecordFields() order.
using FieldTexts = std::array<std::string, kRecordFieldCount>;

}  // namespace dialdex::list
