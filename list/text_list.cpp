/*
 * Builds the plain-text list in memory and writes it to a new file in one go. BuildTextList sends
 * its lines through TextOut, which adds the line ends, and takes labels and texts from the record
 * field table. The order of the fields, though, is that of kBlocks, which differs from the
 * table's. Records and addresses are matched by index.
 */
#include "list/text_list.h"

#include <cstdint>

#include "list/record_fields.h"
#include "platform/pc/halt.h"

namespace dialdex::list {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kAddressLabel = "Address:  ";

std::string Separator() {
  // 76 line characters and a hyphen make 77 columns, two more than DoubleRule.
  std::string s(76, '\xC4');
  s += '-';
  return s;
}

std::string DoubleRule() { return std::string(75, '\xCD'); }

// Each record's lines, in the blocks a blank line separates.
const std::vector<std::vector<Field>> kBlocks = {
    {Field::kName, Field::kPhone, Field::kLocation, Field::kBaud, Field::kHours, Field::kSysop},
    {Field::kStorage, Field::kNetwork, Field::kNetNumber, Field::kSoftware},
    {Field::kComment1, Field::kComment2},
    {Field::kEnteredBy},
};

// Appends to a string it does not own, which must outlive it. Line without arguments gives an
// empty line.
class TextOut {
 public:
  explicit TextOut(std::string& out) : out_(out) {}
  void Line(std::string_view text = {}) {
    out_ += text;
    out_ += kLineEnd;
  }
  // A field's line: the table's label and the text.
  void Line(Field id, const BbsRecord& r) {
    const RecordField& field = FieldOf(id);
    out_ += field.textLabel;
    out_ += field.get(r);
    out_ += kLineEnd;
  }

 private:
  std::string& out_;
};

}  // namespace

std::string BuildTextList(const std::vector<BbsRecord>& records, std::string_view boardName,
                          const std::vector<std::string>& addresses) {
  std::string text;
  TextOut out(text);
  const std::string separator = Separator();

  out.Line(separator);
  out.Line();
  out.Line("Dialdex - BBS List");
  out.Line();
  out.Line(std::string("Compliments of: ").append(boardName).append(" BBS"));
  out.Line();
  out.Line(separator);
  out.Line();

  // The counter is 16 bits wide, as the number shown is.
  std::int16_t counter = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const BbsRecord& r = records[i];
    // The sum is made as int and cut back to 16 bits, so the record after number 32767 is shown as
    // -32768. The loop runs on its own index, so the records are still all written.
    counter = static_cast<std::int16_t>(counter + 1);
    // The header's last two lines stand in for the first block's opening.
    if (counter != 1) {
      out.Line(separator);
      out.Line();
    }
    out.Line("Record #: " + std::to_string(counter));
    out.Line();
    // The fields in blocks; an empty block is a blank line.
    for (const auto& block : kBlocks) {
      // A field appears only if kBlocks names it. The check in the field table does not look at
      // kBlocks, so a new field has to be added there as well.
      for (Field id : block) out.Line(id, r);
      out.Line();
    }
    // The bounds test is what lets the default empty list of addresses work; such records simply
    // end after the last block.
    if (i < addresses.size() && !addresses[i].empty()) {
      out.Line(std::string(kAddressLabel).append(addresses[i]));
      out.Line();
    }
  }

  out.Line(DoubleRule());
  out.Line();
  // The same counter as above, so the total matches the last record number shown, and is 0 for an
  // empty list.
  out.Line("Total Entries on file: " + std::to_string(counter));
  out.Line();
  out.Line("The Sysop is NOT responsible for inaccurate or mis-leading information");
  out.Line("that may be contained within the list.");
  out.Line();
  out.Line("Compiled with Dialdex v1.01 - By Halvorsk.");
  out.Line();
  out.Line();
  out.Line(DoubleRule());
  return text;
}

void WriteTextListFile(const ListReading& reading, platform::PrivateDir& dir, const std::string& textName,
                       std::string_view boardName) {
  const std::string bytes = BuildTextList(reading.records, boardName, reading.addresses);
  // The file gets its fixed name inside dir; textName serves only the error message.
  if (int err = dir.WriteNewFile(kTextListName, bytes)) platform::RunError(err, "write", textName);
}

}  // namespace dialdex::list
