/*
 * Draws the box around the list entries and places an entry's fields inside it. The three
 * horizontal lines are built from the shared column widths on first use and then kept, while the
 * head row and the field columns are fixed values that must agree with those widths.
 */
#include "door/list_frame.h"

#include <array>
#include <string_view>
#include <utility>

#include "door/screen_layout.h"
#include "list/record_fields.h"

namespace dialdex::door {
namespace {

// Box characters of code page 437.
constexpr char kVertical = '\xB3';
constexpr char kDoubleHorizontal = '\xCD';

// The inner widths of the five columns: No., name, phone, baud, storage.
constexpr std::array<int, 5> kColumnWidths = {5, 27, 15, 12, 12};

// Each head is padded to exactly its width in kColumnWidths; otherwise the bars would miss the
// junctions above and below.
constexpr std::array<std::string_view, 5> kColumnHeads = {
    " No. ", " Bulletin Board Name:      ", " Phone Number: ", " Baud Rate: ", " Megs/Gigs: "};

// A blank, the left corner, the columns joined by `junction`, the right corner.
std::string FrameLine(char left, char junction, char right) {
  std::string line = " ";
  line += left;
  for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
    if (i > 0) line += junction;
    line.append(static_cast<std::size_t>(kColumnWidths[i]), kDoubleHorizontal);
  }
  line += right;
  return line;
}

void ColumnOfThisRow(platform::Crt& crt, int column) { crt.GotoXY(column, crt.WhereY()); }

}  // namespace

void DrawEntryFields(platform::Crt& crt, const list::BbsRecord& record) {
  using list::Field;
  // Each field starts one column inside its box column. The name column, for example, covers 9 to
  // 35 (blank, corner, 5 for the number, junction), so the name starts at 10.
  static constexpr std::pair<Field, int> kColumns[] = {
      {Field::kName, 10}, {Field::kPhone, 38}, {Field::kBaud, 54}, {Field::kStorage, 67}};
  for (const auto& [id, column] : kColumns) {
    ColumnOfThisRow(crt, column);
    crt.WriteData(list::FieldOf(id).get(record));
  }
}

const std::string& TopFrameLine() {
  static const std::string line = FrameLine('\xD5', '\xD1', '\xB8');
  return line;
}

// The junctions here point up and those of the top line point down, so the inner bars span the
// head row only.
const std::string& SeparatorLine() {
  static const std::string line = FrameLine('\xC6', '\xCF', '\xB5');
  return line;
}

const std::string& BottomFrameLine() {
  // No junctions below: the entry lines carry no inner bars.
  static const std::string line = FrameLine('\xD4', kDoubleHorizontal, '\xBE');
  return line;
}

void DrawFrameHead(platform::Crt& crt, int headColour) {
  crt.TextColor(kYellow);
  crt.GotoXY(1, kFrameTopRow);
  crt.WriteLn(TopFrameLine());
  DrawColumnHeads(crt, headColour);
  // Still yellow, because DrawColumnHeads sets that colour again after each head.
  crt.WriteLn(SeparatorLine());
}

void DrawColumnHeads(platform::Crt& crt, int headColour) {
  crt.TextColor(kYellow);
  crt.Write(" ");
  crt.WriteChar(static_cast<std::uint8_t>(kVertical));
  for (std::string_view head : kColumnHeads) {
    crt.TextColor(headColour);
    crt.Write(head);
    crt.TextColor(kYellow);
    crt.WriteChar(static_cast<std::uint8_t>(kVertical));
  }
  crt.WriteLn();
}

}  // namespace dialdex::door
