#include "door/entry_form.h"

#include "door/screen_steps.h"
#include "toolkit/field_editor.h"
#include "toolkit/screen_helpers.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

#define DIALDEX_FIELD_ACCESS(member)                                           \
  [](const list::BbsRecord& r) { return r.member.Str(); },                           \
      [](list::BbsRecord& r, std::string_view text) { r.member.Assign(text); }

constexpr std::array<EntryField, kEntryFieldCount> kAddFields{{
    {"  Enter Bulletin Board Name  ", "", 0, 0, 9, 8, 25, DIALDEX_FIELD_ACCESS(name)},
    {"  Enter Bulletin Board Phone Number  ", "", 0, 0, 37, 8, 13, DIALDEX_FIELD_ACCESS(phone)},
    {"  Enter Bulletin Board Baud Rate(s)  ", "", 0, 0, 53, 8, 10, DIALDEX_FIELD_ACCESS(baud)},
    {"  Enter Bulletin Board Storage Capacity  ", "", 0, 0, 66, 8, 9, DIALDEX_FIELD_ACCESS(storage)},
    {"  Enter Bulletin Board Sysop  ", "Sysop:", 7, 10, 14, 10, 25, DIALDEX_FIELD_ACCESS(sysop)},
    {"  Enter Bulletin Board Software  ", "Software:", 45, 10, 55, 10, 20, DIALDEX_FIELD_ACCESS(software)},
    {"  Enter Bulletin Board Location  ", "Location:", 4, 12, 14, 12, 25, DIALDEX_FIELD_ACCESS(location)},
    {"  Enter Bulletin Board Hours  ", "Hours:", 43, 12, 50, 12, 25, DIALDEX_FIELD_ACCESS(hours)},
    {"  Enter Bulletin Board Primary Network (I.E. FidoNet)  ", "Network:", 5, 14, 14, 14, 25,
     DIALDEX_FIELD_ACCESS(network)},
    {"  Enter Bulletin Board Primary Network Number (I.E. 2:345/67)  ", "Net #:", 43, 14, 50, 14, 25,
     DIALDEX_FIELD_ACCESS(netNumber)},
    {"  Enter Any Other Additional Information..  ", "Extended Description (Maximum 65 Chars/Line, 2 Lines:", 7,
     16, 7, 17, 65, DIALDEX_FIELD_ACCESS(comment1)},
    {"", "", 0, 0, 7, 18, 65, DIALDEX_FIELD_ACCESS(comment2)},
}};

#undef DIALDEX_FIELD_ACCESS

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

// A frame line: left end, segments of horizontal bars joined, right end.
std::string FrameLine(char left, char join, char right) {
  constexpr char kBar = '\xCD';
  return std::string(" ") + left + Repeat(kBar, 5) + join + Repeat(kBar, 27) + join + Repeat(kBar, 15) + join +
         Repeat(kBar, 12) + join + Repeat(kBar, 12) + right;
}

}  // namespace

const std::array<EntryField, kEntryFieldCount>& EntryFields(FormKind kind) {
  return kind == FormKind::kAdd ? kAddFields : kEditFields;
}

void DrawEntryForm(platform::Crt& crt, std::string_view title, int number) {
  constexpr char kSide = '\xB3';
  toolkit::ResetColours(crt);
  crt.ClrScr();
  toolkit::WriteCentred(crt, kDoorTitle, kTitleRow, kWhite, kBlack);
  toolkit::WriteCentred(crt, title, kSubtitleRow, kLightMagenta, kBlack);

  crt.TextColor(kYellow);
  crt.GotoXY(1, kFrameTopRow);
  crt.WriteLn(FrameLine('\xD5', '\xD1', '\xB8'));
  crt.Write(std::string(" ") + kSide);
  for (std::string_view head :
       {" No. ", " Bulletin Board Name:      ", " Phone Number: ", " Baud Rate: ", " Megs/Gigs: "}) {
    crt.TextColor(kLightCyan);
    crt.Write(head);
    crt.TextColor(kYellow);
    crt.Write(std::string(1, kSide));
  }
  crt.WriteLn();
  crt.WriteLn(FrameLine('\xC6', '\xCF', '\xB5'));

  crt.Write(std::string(" ") + kSide + " ");
  crt.GotoXY(4, kFirstEntryRow);
  crt.TextColor(kLightGreen);
  crt.Write(toolkit::IntToText(number));
  crt.TextColor(kYellow);
  crt.GotoXY(78, kFirstEntryRow);
  crt.WriteLn(std::string(1, kSide));
  const std::string emptyRow = std::string(" ") + kSide + Repeat(' ', 75) + kSide;
  for (int row = 9; row <= 18; ++row) crt.WriteLn(emptyRow);
  crt.WriteLn(std::string(" ") + '\xD4' + Repeat('\xCD', 75) + '\xBE');
  crt.TextColor(kWhite);
}

void EditEntryFields(platform::Crt& crt, FormKind kind, EntryTexts& texts) {
  const auto& fields = EntryFields(kind);
  if (kind == FormKind::kAdd) ClearRow(crt, kPromptRow);
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) {
    const EntryField& field = fields[i];
    // The label comes out in the colours the last edit left: white on black.
    if (!field.label.empty()) {
      crt.GotoXY(field.labelColumn, field.labelRow);
      crt.Write(field.label);
    }
    if (!field.prompt.empty()) {
      ClearRow(crt, kPromptRow);
      toolkit::WriteCentred(crt, field.prompt, kPromptRow, kWhite, kRed);
    }
    const std::string initial = texts[i];
    toolkit::EditText(crt, field.maxLength, texts[i], initial, kFieldStyle, field.column, field.row);
  }
}

EntryTexts TextsOf(const list::BbsRecord& entry) {
  EntryTexts texts;
  const auto& fields = EntryFields(FormKind::kAdd);
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) texts[i] = fields[i].get(entry);
  return texts;
}

void StoreTexts(list::BbsRecord& entry, const EntryTexts& texts) {
  const auto& fields = EntryFields(FormKind::kAdd);
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) fields[i].set(entry, toolkit::UpperCase(texts[i]));
}

}  // namespace dialdex::door
