/*
 * Lays out and runs the entry form for both Add and Edit. One table gives the position, length and
 * record field of each input; the Edit table is derived from it. Texts are edited apart from the
 * record, in an array indexed by list::Field, and reach the record only through StoreTexts.
 */
#include "door/entry_form.h"

#include "door/list_frame.h"
#include "door/screen_steps.h"
#include "list/entry_name.h"
#include "toolkit/field_editor.h"
#include "toolkit/screen_helpers.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

// Each row gives the prompt, label column and row, input column and row, maximum length and field.
// Inputs sharing a row must not overlap: the name fills columns 9 to 33, and the phone starts at
// 37 and ends at 49.
constexpr std::array<EntryField, kEntryFieldCount> kAddFields{{
    {"  Enter Bulletin Board Name  ", 0, 0, 9, 8, 25, list::Field::kName},
    {"  Enter Bulletin Board Phone Number  ", 0, 0, 37, 8, 13, list::Field::kPhone},
    {"  Enter Bulletin Board Baud Rate(s)  ", 0, 0, 53, 8, 10, list::Field::kBaud},
    {"  Enter Bulletin Board Storage Capacity  ", 0, 0, 66, 8, 9, list::Field::kStorage},
    {"  Enter Bulletin Board Sysop  ", 7, 10, 14, 10, 25, list::Field::kSysop},
    {"  Enter Bulletin Board Software  ", 45, 10, 55, 10, 20, list::Field::kSoftware},
    {"  Enter Bulletin Board Location  ", 4, 12, 14, 12, 25, list::Field::kLocation},
    {"  Enter Bulletin Board Hours  ", 43, 12, 50, 12, 25, list::Field::kHours},
    {"  Enter Bulletin Board Primary Network (I.E. FidoNet)  ", 5, 14, 14, 14, 25, list::Field::kNetwork},
    {"  Enter Bulletin Board Primary Network Number (I.E. 2:345/67)  ", 43, 14, 50, 14, 25, list::Field::kNetNumber},
    {"  Enter Any Other Additional Information..  ", 7, 16, 7, 17, 65, list::Field::kComment1},
    {"", 0, 0, 7, 18, 65, list::Field::kComment2},
}};

// Copies the Add table, then drops the prompts and moves the description left. Indexes 10 and 11
// are the two comment lines by position, so reordering kAddFields means changing them here too.
constexpr std::array<EntryField, kEntryFieldCount> EditFields() {
  auto fields = kAddFields;
  for (auto& f : fields) f.prompt = {};
  fields[10].labelColumn = 4;
  fields[10].column = 4;
  fields[11].column = 4;
  return fields;
}

constexpr std::array<EntryField, kEntryFieldCount> kEditFields = EditFields();

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace

// Returns a reference to a constant table, so callers may keep it.
const std::array<EntryField, kEntryFieldCount>& EntryFields(FormKind kind) {
  return kind == FormKind::kAdd ? kAddFields : kEditFields;
}

void DrawEntryForm(platform::Crt& crt, std::string_view title, int number) {
  constexpr char kSide = '\xB3';
  toolkit::ResetColours(crt);
  crt.ClrScr();
  toolkit::WriteCentred(crt, kDoorTitle, kTitleRow, kWhite, kBlack);
  toolkit::WriteCentred(crt, title, kSubtitleRow, kLightMagenta, kBlack);

  DrawFrameHead(crt, kLightCyan);

  crt.Write(std::string(" ") + kSide + " ");
  crt.GotoXY(4, kFirstEntryRow);
  crt.TextColor(kLightGreen);
  crt.Write(toolkit::IntToText(number));
  crt.TextColor(kYellow);
  crt.GotoXY(78, kFirstEntryRow);
  crt.WriteLn(std::string(1, kSide));
  // One space, the side, 75 blanks and the other side make 78 columns, which puts the right edge
  // under the one drawn at column 78 above.
  const std::string emptyRow = std::string(" ") + kSide + Repeat(' ', 75) + kSide;
  // Ten rows, down to row 18, where the second comment line is edited.
  for (int row = 9; row <= 18; ++row) crt.WriteLn(emptyRow);
  crt.WriteLn(BottomFrameLine());
  crt.TextColor(kWhite);
}

void EditEntryFields(platform::Crt& crt, FormKind kind, EntryTexts& texts) {
  const auto& fields = EntryFields(kind);
  if (kind == FormKind::kAdd) ClearRow(crt, kPromptRow);
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) {
    const EntryField& field = fields[i];
    // The label comes out in the colours the last edit left: white on black.
    if (const std::string_view label = list::FieldOf(field.field).formLabel; !label.empty()) {
      crt.GotoXY(field.labelColumn, field.labelRow);
      crt.Write(label);
    }
    if (!field.prompt.empty()) {
      ClearRow(crt, kPromptRow);
      toolkit::WriteCentred(crt, field.prompt, kPromptRow, kWhite, kRed);
    }
    // Indexed by the field's own value, not by i: the form's order need not be the record's.
    std::string& text = texts[static_cast<std::size_t>(field.field)];
    // A separate copy, because the editor changes text while initial keeps the starting value.
    const std::string initial = text;
    toolkit::EditText(crt, field.maxLength, text, initial, kFieldStyle, field.column, field.row);
  }
}

void StoreTexts(list::BbsRecord& entry, const EntryTexts& texts) {
  // The Add table serves Edit as well, since the two differ only in prompts and columns, not in
  // their fields.
  for (const EntryField& formField : EntryFields(FormKind::kAdd)) {
    const list::RecordField& field = list::FieldOf(formField.field);
    const std::string& text = texts[static_cast<std::size_t>(formField.field)];
    const std::string stored = field.upperCased ? toolkit::UpperCase(text) : text;
    // The name is normalised after any upper-casing, so NormalName sees the text in its final
    // letter case.
    field.set(entry, formField.field == list::Field::kName ? list::NormalName(stored) : stored);
  }
}

}  // namespace dialdex::door
