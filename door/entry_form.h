#pragma once
// The entry form shared by Add and Edit: the framed screen and the twelve
// fields, in the order the caller fills them.
#include <array>
#include <string>
#include <string_view>

#include "list/bbs_record.h"
#include "list/record_fields.h"
#include "platform/terminal/crt.h"

namespace dialdex::door {

enum class FormKind { kAdd, kEdit };

struct EntryField {
  std::string_view prompt;  // centred on row 20 in Add; empty: the last prompt stays
  int labelColumn = 0, labelRow = 0;  // of the table's form label, when it has one
  int column = 0, row = 0;  // where the editor's bar starts
  int maxLength = 0;
  list::Field field = list::Field::kName;
};

inline constexpr std::size_t kEntryFieldCount = 12;
// Indexed by the field table; the form edits all but enteredBy.
using EntryTexts = list::FieldTexts;

// The fields in editing order. The Edit form puts the description (label and
// both comment lines) at column 4 instead of 7.
const std::array<EntryField, kEntryFieldCount>& EntryFields(FormKind kind);

// Clears the window and draws the title, the frame and the entry number.
void DrawEntryForm(platform::Crt& crt, std::string_view title, int number);

// Lets the caller edit every field in turn, with the prompts on row 20 in Add.
void EditEntryFields(platform::Crt& crt, FormKind kind, EntryTexts& texts);

// Each form field's text upper-cased and cut to its field's capacity, the
// name in its normal form; enteredBy untouched.
void StoreTexts(list::BbsRecord& entry, const EntryTexts& texts);

}  // namespace dialdex::door
