/*
 * Splits CSV text into rows of fields, each row with the line it starts on. ParseCsvFile prepares
 * and checks a whole file, then ParseCsv runs a scanner over it. The scanner's methods share one
 * position and one line counter, and a failure drops the rows already read, so a result never
 * holds both rows and an error.
 */
#include "listtool/csv_reader.h"

#include "listtool/cp437_text.h"

namespace dialdex::listtool {
namespace {

class CsvScanner {
 public:
  explicit CsvScanner(std::string_view text) : text_(text) {}

  CsvParse Run() {
    // A line end at the very end starts no further row, but an empty line in between gives a row
    // with one empty field.
    while (pos_ < text_.size()) {
      if (!ReadRow()) break;
    }
    // The result is moved out, so a scanner serves for one run.
    return std::move(result_);
  }

 private:
  bool Fail(const std::string& what) {
    result_.error = "line " + std::to_string(line_) + ": " + what;
    result_.rows.clear();
    return false;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  // A line end at pos_: CR LF or LF. A CR alone is an error.
  int LineEndLength(bool* bareCr) const {
    *bareCr = false;
    if (Peek() == '\n') return 1;
    if (Peek() == '\r') {
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') return 2;
      *bareCr = true;
    }
    return 0;
  }

  bool ReadRow() {
    CsvRow row;
    row.line = line_;
    for (;;) {
      std::string field;
      if (!ReadField(field)) return false;
      row.fields.push_back(std::move(field));
      if (AtEnd()) break;
      if (Peek() == ',') {
        // Reading on after the comma, even at the end of the text, makes "a," two fields.
        ++pos_;
        continue;
      }
      bool bareCr = false;
      const int end = LineEndLength(&bareCr);
      if (bareCr) return Fail("a CR without a LF after it");
      pos_ += static_cast<std::size_t>(end);
      ++line_;
      break;
    }
    result_.rows.push_back(std::move(row));
    return true;
  }

  // Leaves pos_ on the comma or line end after the field, or at the end.
  bool ReadField(std::string& field) {
    if (!AtEnd() && Peek() == '"') return ReadQuoted(field);
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ',' || c == '\n' || c == '\r') return true;
      if (c == '"') return Fail("a quote inside a field that does not start with one");
      field += c;
      ++pos_;
    }
    return true;
  }

  bool ReadQuoted(std::string& field) {
    const int opened = line_;
    ++pos_;
    for (;;) {
      if (AtEnd()) {
        // Line ends inside the quotes have moved line_ on; the message should name the line where
        // the quote opened.
        line_ = opened;
        return Fail("a quoted field is not closed");
      }
      const char c = Peek();
      ++pos_;
      if (c == '"') {
        // A doubled quote stands for one: "a""b" reads as a"b.
        if (!AtEnd() && Peek() == '"') {
          field += '"';
          ++pos_;
          continue;
        }
        if (!AtEnd() && Peek() != ',' && Peek() != '\r' && Peek() != '\n')
          return Fail("text after the closing quote of a field");
        return true;
      }
      if (c == '\n') ++line_;
      field += c;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  CsvParse result_;
};

}  // namespace

CsvParse ParseCsv(std::string_view text) { return CsvScanner(text).Run(); }

CsvParse ParseCsvFile(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Removed before the check, so the byte reported below counts from 1 after the mark.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  CsvParse csv;
  if (auto bad = FirstBadUtf8(text)) {
    csv.error = "not UTF-8 (byte " + std::to_string(*bad + 1) + ")";
    return csv;
  }
  csv = ParseCsv(text);
  if (csv.error.empty() && csv.rows.empty()) csv.error = "no header line";
  return csv;
}

}  // namespace dialdex::listtool
