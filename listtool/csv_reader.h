#pragma once
// A strict reader of comma-separated values as RFC 4180 has them: fields
// separated by commas, records by CR LF (a LF alone is taken too), a field in
// double quotes may hold commas, line breaks and doubled quotes. Anything
// else is an error, never a guess: a quote inside an unquoted field, text
// after a closing quote, a quoted field left open, a CR alone.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dialdex::listtool {

struct CsvRow {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

struct CsvParse {
  std::vector<CsvRow> rows;
  std::string error;  // empty when the whole text was read; else "line N: ..."
};

// A line end after the last record is optional; nothing follows it.
CsvParse ParseCsv(std::string_view text);

// A whole CSV file as the importers take it: a UTF-8 byte order mark taken
// off, then refused unless it is UTF-8 ("not UTF-8 (byte N)") and has a
// header line ("no header line"); rows.front() is the header.
CsvParse ParseCsvFile(std::string_view text);

}  // namespace dialdex::listtool
