#include "listtool/csv_format.h"

#include <algorithm>

#include "listtool/cp437_text.h"
#include "listtool/csv_reader.h"

namespace dialdex::listtool {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A spreadsheet takes a cell starting with one of these as a formula. Such a
// cell is written after a quote mark, as spreadsheets themselves mark text.
// So that the quote comes off exactly, a cell that already starts with quote
// marks before one of them gets one more: a written cell is a run of quote
// marks and a formula character exactly when it got one, and the reader
// takes one off just then.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool FormulaAfterQuotes(std::string_view text) {
  const std::size_t at = text.find_first_not_of('\'');
  return at != std::string_view::npos && kFormulaStarts.find(text[at]) != std::string_view::npos;
}

}  // namespace

std::string FormulaSafeCell(std::string_view cell) {
  return FormulaAfterQuotes(cell) ? "'" + std::string(cell) : std::string(cell);
}

std::string CellFromCsv(std::string_view cell) {
  if (!cell.empty() && cell.front() == '\'' && FormulaAfterQuotes(cell)) cell.remove_prefix(1);
  return std::string(cell);
}

namespace {

void AppendField(std::string& out, std::string_view cell) {
  const std::string text = FormulaSafeCell(cell);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string ListToCsv(const std::vector<list::BbsRecord>& records, const std::vector<std::string>& addresses) {
  std::string out;
  const auto& fields = list::RecordFields();
  const bool withAddress = std::any_of(addresses.begin(), addresses.end(), [](const std::string& a) { return !a.empty(); });
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i].key;
  }
  if (withAddress) out += "," + std::string(kAddressKey);
  out += kLineEnd;
  for (std::size_t n = 0; n < records.size(); ++n) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ',';
      AppendField(out, Cp437ToUtf8(fields[i].get(records[n])));
    }
    if (withAddress) {
      out += ',';
      // A record beyond the end of addresses gets an empty field, so its line keeps the header's
      // column count.
      if (n < addresses.size()) AppendField(out, addresses[n]);
    }
    out += kLineEnd;
  }
  return out;
}

ParsedEntries EntriesFromCsv(std::string_view text) {
  ParsedEntries result;
  CsvParse csv = ParseCsvFile(text);
  if (!csv.error.empty()) {
    result.error = csv.error;
    return result;
  }

  std::vector<std::size_t> columns;  // field index of each column
  std::vector<bool> named(list::kRecordFieldCount + 1, false);  // the last: the address column
  for (const std::string& head : csv.rows.front().fields) {
    const std::size_t index = head == kAddressKey ? list::kRecordFieldCount : list::FieldIndex(head);
    if (head == kAddressKey && !named[index]) {
      named[index] = true;
      columns.push_back(index);
      continue;
    }
    if (index == list::kRecordFieldCount) {
      result.error = "line 1: \"" + head + "\" is not a field of the list";
      return result;
    }
    if (named[index]) {
      result.error = "line 1: \"" + head + "\" names two columns";
      return result;
    }
    named[index] = true;
    columns.push_back(index);
  }

  for (std::size_t r = 1; r < csv.rows.size(); ++r) {
    CsvRow& row = csv.rows[r];
    if (row.fields.size() != columns.size()) {
      result.error = "line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size()) +
                     " fields where the header has " + std::to_string(columns.size());
      result.entries.clear();
      return result;
    }
    ParsedEntry entry;
    entry.line = row.line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      std::string cell = CellFromCsv(row.fields[c]);
      if (columns[c] == list::kRecordFieldCount) entry.address = std::move(cell);
      else entry.texts[columns[c]] = std::move(cell);
    }
    result.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace dialdex::listtool
