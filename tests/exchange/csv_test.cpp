// Reading and writing comma-separated values.
#include "exchange/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelmar::exchange {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Next returns false both at the end of the data and at a malformed record, so the rows before a
// fault still come back and only error tells the two endings apart. It is set to "line:column
// message", or to an empty string when all was read.
Rows ReadAll(std::string_view data, std::string* error = nullptr) {
  CsvReader csv(data);
  Rows rows;
  std::vector<std::string> f;
  while (csv.Next(f)) rows.push_back(f);
  if (error)
    *error = csv.error().empty() ? ""
                                 : std::to_string(csv.errorLine()) + ":" +
                                       std::to_string(csv.errorColumn()) + " " + csv.error();
  return rows;
}

// In the last case the empty line is a record with one empty field, while the line end after "b"
// starts no further record.
TEST(Csv, QuotingLineEndsAndByteOrderMark) {
  struct Case {
    const char* data;
    Rows rows;
  } cases[] = {
      {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\xEF\xBB\xBF"
       "a,b\n",
       {{"a", "b"}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"\"two\nlines\",z\r\n", {{"two\nlines", "z"}}},
      {"a,,\n", {{"a", "", ""}}},
      {"a,\n\nb\n", {{"a", ""}, {""}, {"b"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.data), c.rows) << c.data;
}

// A missing closing quote is reported where the quote opened, not where the data ended. In the
// second case the quote is the fourth character of a,b"c, hence 1:4.
TEST(Csv, MalformedRecordsNameTheirPlace) {
  struct Case {
    const char* data;
    const char* error;
  } cases[] = {
      {"a,b\nc,\"open\n", "2:3 a quoted field is not closed"},
      {"a,b\"c\n", "1:4 a quote inside a field that is not quoted"},
      {"\"multi\nline\"x,y\n", "2:6 text after the closing quote of a field"},
      {"\xC3\xA9t\xC3\xA9,\"a\"b",
       "1:8 text after the closing quote of a field"},  // columns in characters
  };
  for (const Case& c : cases) {
    std::string error;
    ReadAll(c.data, &error);
    EXPECT_EQ(error, c.error) << c.data;
  }
}

// The empty last field is written without quotes, so the record ends in a bare comma before its
// line end.
TEST(Csv, FieldsThatNeedQuotesAreQuotedAndReadBack) {
  std::vector<std::string> fields = {"plain", "a,b", "say \"x\"", "line\nbreak", " lead", ""};
  std::string out;
  AppendCsvRecord(out, fields);
  EXPECT_EQ(out, "plain,\"a,b\",\"say \"\"x\"\"\",\"line\nbreak\",\" lead\",\r\n");
  EXPECT_EQ(ReadAll(out), Rows{fields});
}

}  // namespace
}  // namespace skelmar::exchange
