// The CSV reader takes what RFC 4180 allows and refuses the rest outright.
#include "listtool/csv_reader.h"

#include <gtest/gtest.h>

namespace dialdex::listtool {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops the line numbers so that a table can state its rows as plain strings; the numbers have a
// test of their own.
Rows FieldsOf(const CsvParse& p) {
  Rows rows;
  for (const CsvRow& r : p.rows) rows.push_back(r.fields);
  return rows;
}

TEST(ParseCsv, ReadsWhatTheFormatAllows) {
  const struct {
    const char* text;
    Rows rows;
  } cases[] = {
      {"", {}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},  // no line end after the last record
      {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},  // LF alone
      {",\r\n", {{"", ""}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
      {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
      {"\"\",\"\"\"\"\r\n", {{"", "\""}}},
      {" a , b \r\n", {{" a ", " b "}}},  // blanks are data
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CsvParse p = ParseCsv(c.text);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(FieldsOf(p), c.rows);
  }
}

TEST(ParseCsv, NumbersRecordsByTheLineTheyStartOn) {
  const CsvParse p = ParseCsv("h\r\n\"a\r\nb\"\r\nc\r\n");
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[1].line, 2);
  EXPECT_EQ(p.rows[2].line, 4);
}

TEST(ParseCsv, RefusesMalformedTextWithItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"a\r\nb\"c\r\n", "line 2: a quote inside a field that does not start with one"},
      {"\"ab\"c,d\r\n", "line 1: text after the closing quote of a field"},
      {"a\r\n\"open\r\nstill open", "line 2: a quoted field is not closed"},
      {"a\rb\r\n", "line 1: a CR without a LF after it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CsvParse p = ParseCsv(c.text);
    EXPECT_EQ(p.error, c.error);
    // A refusal discards the good records too, such as the "a" before the bad second line. An
    // unclosed quote is reported at the line where its record starts, 2, not where the text runs
    // out, 3.
    EXPECT_TRUE(p.rows.empty());
  }
}

}  // namespace
}  // namespace dialdex::listtool
